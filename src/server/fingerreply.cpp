#include "fingerreply.h"

#include <QByteArray>

static const QString CrLf = QStringLiteral("\r\n");

QString startupReply(const QString &name, const QString &email, const QString &homepage,
                     const QString &description)
{
    return QStringLiteral("Name: ") + name + CrLf + QStringLiteral("Email: ") + email + CrLf
           + QStringLiteral("WWW: ") + homepage + CrLf + CrLf + description;
}

bool applyBanner(QString &fingerInfo)
{
    if (fingerInfo.isEmpty()) {
        fingerInfo = ServerBanner;
        return true;
    }
    if (fingerInfo.contains(ServerBanner, Qt::CaseSensitive))
        return false;
    fingerInfo += CrLf + CrLf + ServerBanner;
    return true;
}

QByteArray wireReply(const QString &fingerInfo)
{
    return (fingerInfo + CrLf).toUtf8();
}
