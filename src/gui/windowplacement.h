#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Centres a top-level window on its screen by its outer size, frame and title bar included.
// Given an outer size, the window is also sized so that its frame measures that much.
// A window manager adds the frame only once the window is shown, and tells its size a moment
// later: the window is placed when it is shown and placed again as soon as the frame is known.
// Either way it is made smaller where it would not fit the screen's available area, frame and
// all.
void centreOnScreen(QWidget *window, QSize outerSize = QSize());

// The rectangle of a window's inside, centred on a screen's available area by its outer size
// (`inside` grown by `frame`): no larger than fits the area with the frame, no smaller than
// `minimum`.
QRect centredInside(QSize inside, const QMargins &frame, const QRect &area, QSize minimum);
