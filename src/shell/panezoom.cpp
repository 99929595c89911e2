/*
 * Shortcuts, Ctrl with the wheel and outside callers meet in setPoints, which records the size,
 * gives the pane its font and then signals the change. The constructor takes the designed size as
 * current without setting the pane's font.
 */
#include "panezoom.h"

#include "pane/outputpane.h"
#include "platform/panefontsize.h"
#include "profile/viewstate.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWheelEvent>

#include <utility>

PaneZoom::PaneZoom(OutputPane &outputPane, QWidget &window)
    : QObject(&window), pane(outputPane), size(DesignedPanePoints)
{
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(QKeySequence::ZoomIn), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), 1},
        {QKeySequence(QKeySequence::ZoomOut), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_0), 0},
    };
    for (const auto &[sequence, steps] : keys) {
        auto *shortcut = new QShortcut(sequence, &window);
        connect(shortcut, &QShortcut::activated, this, [this, steps = steps] {
            setPoints(steps == 0 ? DesignedPanePoints : zoomedPoints(size, steps));
        });
    }
    viewport = pane.viewport();
    viewport->installEventFilter(this);
}

void PaneZoom::setPoints(double points)
{
    size = points;
    QFont font = pane.font();
    font.setPointSizeF(points);
    pane.setFont(font);
    emit zoomed();
}

bool PaneZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched == viewport) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A notch is 120; finer wheels add up to one.
            wheelTurned += wheel->angleDelta().y();
            // Three turns of 50 make 150: one step, with 30 kept for the next event. Division
            // rounds toward zero, so -150 gives -1 and keeps -30.
            const int steps = wheelTurned / 120;
            wheelTurned -= steps * 120;
            if (steps != 0)
                setPoints(zoomedPoints(size, steps));
            // Consumed even when no whole step came of it, so the pane does not scroll while Ctrl
            // is held.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
