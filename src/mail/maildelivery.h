#pragma once

#include "mailserver.h"

#include <QString>

class SmtpClient;

struct MailOutcome
{
    enum class Result {
        Delivered,
        NoConnection, // the server could not be reached; nothing of the message was sent
        Refused,      // the server was reached but refused the message or dropped the line
    };
    Result result = Result::Delivered;
    // The server's reply or the transport failure when the message did not go out.
    QString reason;
};

// Sends one feedback mail through the client: connects, names sender and recipient, writes the
// header lines and the body pieces, ends the message and disconnects. Blocks until the server
// is done, so it runs on a worker thread.
MailOutcome deliverMail(SmtpClient &client, const MailServer &server, const QString &recipient,
                        const QString &sender, const QString &subject, const QString &body);

// What the user is told when a message did not go out; empty when it was delivered.
QString mailFailureText(const MailOutcome &outcome);

// What the box holds behind its text for a server that could not be reached: the server and
// port tried and the mail library's reason. Empty otherwise: a refusal's text says it all.
QString mailFailureDetails(const MailOutcome &outcome, const MailServer &server);
