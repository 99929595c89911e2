#include "fingerreply.h"

#include <QByteArray>

static const QString CrLf = QStringLiteral("\r\n");

QString startupReply(const QString &name, const QString &email, const QString &homepage,
                     const QString &description)
{
    return QStringLiteral("Name: ") + name + CrLf + QStringLiteral("Email: ") + email + CrLf
           + QStringLiteral("WWW: ") + homepage + CrLf + CrLf + description;
}

bool applyBanner(QString &reply)
{
    if (reply.isEmpty()) {
        reply = ServerBanner;
        return true;
    }
    if (reply.contains(ServerBanner, Qt::CaseSensitive))
        return false;
    reply += CrLf + CrLf + ServerBanner;
    return true;
}

QByteArray wireReply(const QString &reply)
{
    return (reply + CrLf).toUtf8();
}
