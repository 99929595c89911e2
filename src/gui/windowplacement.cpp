#include "windowplacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// While the window manager is still building the frame, its size can read as nonsense (a frame
// of one pixel gives negative margins): such a reading is not the frame yet.
bool isFrame(const QMargins &margins)
{
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0
           && margins.bottom() >= 0;
}

class FramePlacement : public QObject
{
public:
    FramePlacement(QWidget *placedWindow, QSize outer)
        : QObject(placedWindow), window(placedWindow), outerSize(outer)
    {
        placedWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == window && !shown) {
                shown = true;
                place(frameMargins());
                // The window manager tells the frame before the window first appears.
                if (QWindow *handle = window->windowHandle())
                    handle->installEventFilter(this);
            }
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (shown && !framed) {
                const QMargins margins = frameMargins();
                if (isFrame(margins)) {
                    framed = true;
                    place(margins);
                }
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QMargins frameMargins() const
    {
        const QWindow *handle = window->windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    }

    // Places the inside of the window, so that its frame stands where it should.
    void place(const QMargins &frame)
    {
        QSize inside = window->size();
        if (outerSize.isValid())
            inside = outerSize.shrunkBy(frame);
        const QScreen *screen = window->screen();
        if (!screen)
            return;
        window->setGeometry(
            centredInside(inside, frame, screen->availableGeometry(), window->minimumSize()));
    }

    QWidget *window;
    QSize outerSize;
    bool shown = false;
    bool framed = false;
};

} // namespace

QRect centredInside(QSize inside, const QMargins &frame, const QRect &area, QSize minimum)
{
    const QSize fitted = inside.boundedTo(area.size().shrunkBy(frame)).expandedTo(minimum);
    const QSize outer = fitted.grownBy(frame);
    const QPoint corner(area.left() + (area.width() - outer.width()) / 2,
                        area.top() + (area.height() - outer.height()) / 2);
    return QRect(corner + QPoint(frame.left(), frame.top()), fitted);
}

void centreOnScreen(QWidget *window, QSize outerSize)
{
    new FramePlacement(window, outerSize);
}
