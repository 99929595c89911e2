#pragma once

#include <QSize>

class QWidget;

// Centres a top-level window on its screen by its outer size, frame and title bar included.
// Given an outer size, the window is also sized so that its frame measures that much.
// A window manager adds the frame only once the window is shown, and tells its size a moment
// later: the window is placed when it is shown and placed again as soon as the frame is known.
void centreOnScreen(QWidget *window, QSize outerSize = QSize());
