/*
 * Builds the reply text from the profile, adds the banner where it is missing and encodes the
 * result for the connection.
 */
#include "fingerreply.h"

#include "profile/fingervalues.h"

#include <QByteArray>

static const QString CrLf = QStringLiteral("\r\n");

QString startupReply(const QString &name, const QString &email, const QString &homepage,
                     const QString &description)
{
    // The description ends without CR LF, since the banner step or the wire step puts one after
    // it.
    return QStringLiteral("Name: ") + name + CrLf + QStringLiteral("Email: ") + email + CrLf
           + QStringLiteral("WWW: ") + homepage + CrLf + CrLf + description;
}

void buildStartupReply(FingerValues &values)
{
    if (values.realName.isEmpty())
        return;
    values.reply = startupReply(values.realName, values.email, values.homepage, values.description);
}

bool applyBanner(QString &reply)
{
    if (reply.isEmpty()) {
        reply = ServerBanner;
        return true;
    }
    // The server runs this on its kept reply at every answer; this test stops the banner from
    // piling up.
    if (reply.contains(ServerBanner, Qt::CaseSensitive))
        return false;
    reply += CrLf + CrLf + ServerBanner;
    return true;
}

QByteArray wireReply(const QString &reply)
{
    return (reply + CrLf).toUtf8();
}
