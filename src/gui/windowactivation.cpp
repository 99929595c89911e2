#include "windowactivation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

const char TokenVariable[] = "XDG_ACTIVATION_TOKEN";

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Waits for the window's first exposure, then activates it with the token. The activation waits
// for the event loop once more, so that the window has drawn itself and is shown by then.
class ActivationWhenShown : public QObject
{
public:
    ActivationWhenShown(QWidget *shownWindow, QWindow *handle, const QByteArray &activationToken)
        : QObject(handle), window(shownWindow), token(activationToken)
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (window)
                    activateWithToken(window, token);
                deleteLater();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> window;
    QByteArray token;
};

} // namespace

void activateWithToken(QWidget *window, const QByteArray &token)
{
    if (token.isEmpty() || !onWayland()) {
        window->activateWindow();
        return;
    }
    qputenv(TokenVariable, token);
    window->activateWindow();
    qunsetenv(TokenVariable);
}

void activateWhenShown(QWidget *window, const QByteArray &token)
{
    if (token.isEmpty() || !onWayland())
        return;
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    if (handle->isExposed())
        activateWithToken(window, token);
    else
        new ActivationWhenShown(window, handle, token);
}
