#pragma once

#include <QCursor>
#include <QGuiApplication>

// The wait cursor over every window of the program while work that holds the whole program
// runs (a print job, a mail on its way); every true is ended by one false.
inline void showWaitCursorEverywhere(bool shown)
{
    if (shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
