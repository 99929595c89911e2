#include "desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

void DBusNotifier::notify(const QString &title, const QString &text)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints {{QStringLiteral("desktop-entry"), QStringLiteral("finger-wumble")}};
    // The body may hold markup for servers that show it; the text is meant as plain text, so
    // a "<" in a user's name shows as itself. The summary is plain text by the protocol.
    call << QStringLiteral("Finger Wumble") << uint(0) << QStringLiteral("finger-wumble") << title
         << text.toHtmlEscaped() << QStringList() << hints << int(-1);
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                if (!finished->isError() || failureNoted)
                    return;
                failureNoted = true;
                const QString reason = finished->error().message();
                qWarning("Finger Wumble: no desktop notification could be shown: %s",
                         qPrintable(reason));
                reportFailure(reason);
            });
}
