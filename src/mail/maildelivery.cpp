#include "maildelivery.h"

#include "maillayout.h"
#include "smtp/smtpclient.h"

#include <QCoreApplication>

MailOutcome deliverMail(SmtpClient &client, const MailServer &server, const QString &recipient,
                        const QString &sender, const QString &subject, const QString &body)
{
    client.setStartTlsWhenOffered(true);
    client.setServerHost(server.host);
    client.setServerPort(server.port);
    client.setTimeout(server.timeout);
    client.connectToServer();
    if (!client.isConnected())
        return {MailOutcome::Result::NoConnection, client.errorText()};

    client.setSender(sender);
    client.newMessage();
    client.setRecipient(recipient);
    const QString date = client.dateText();
    for (const QString &text : mailWrites(sender, date, subject, body)) {
        // Set anew before each text, since the pieces differ in length; it counts the QString's
        // UTF-16 units, not bytes.
        client.setDataLength(int(text.size()));
        client.setData(text);
    }
    const bool sent = client.endMessage();
    // Copied before disconnecting, so the outcome carries the error text as it stood when the
    // message ended.
    const QString reason = client.errorText();
    client.disconnectFromServer();
    if (!sent)
        return {MailOutcome::Result::Refused, reason};
    return {};
}

QString mailFailureText(const MailOutcome &outcome)
{
    switch (outcome.result) {
    case MailOutcome::Result::Delivered:
        return QString();
    case MailOutcome::Result::NoConnection:
        return QCoreApplication::translate("MailDelivery",
                                           "Unable to establish connection to SMTP server.");
    case MailOutcome::Result::Refused:
        return QCoreApplication::translate("MailDelivery", "Your message could not be sent.\n\n%1")
            .arg(outcome.reason);
    }
    return QString();
}

QString mailFailureDetails(const MailOutcome &outcome, const MailServer &server)
{
    if (outcome.result != MailOutcome::Result::NoConnection)
        return QString();
    return QCoreApplication::translate("MailDelivery", "Mail server: %1, port %2\nReason: %3")
        .arg(server.host, QString::number(server.port), outcome.reason);
}
