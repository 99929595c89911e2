#pragma once

#include <QByteArray>

class QWidget;

// Brings a window to the front with a token a launcher gave (XDG_ACTIVATION_TOKEN): on Wayland a
// compositor lets a window take the focus from another only with such a token. Qt 6.4 has no
// call for it; its Wayland plugin reads the variable when it activates a window. So the variable
// is set just for the activation and taken away after it, used or not, and no program started
// later (a browser opened from the Help menu) inherits it. Elsewhere, or without a token, the
// window is activated as Qt does it.
void activateWithToken(QWidget *window, const QByteArray &token);

// The same, once the window is first on the screen: a compositor activates no window it has not
// shown yet. For the token the launcher gave this start.
void activateWhenShown(QWidget *window, const QByteArray &token);
