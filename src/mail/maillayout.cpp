/*
 * Builds the texts of one message as a flat list of strings, to be written one after the other:
 * mailWrites() joins the header lines to the body pieces.
 */
#include "maillayout.h"

#include "maker.h"

namespace {
const QString CrLf = QStringLiteral("\r\n");
}

QString mailerName()
{
    return QStringLiteral("Finger Wumble 1.0 build 191296");
}

QStringList mailHeaderLines(const QString &sender, const QString &dateText, const QString &subject)
{
    return {
        QStringLiteral("From: ") + sender + CrLf,
        QStringLiteral("To: ") + makerMailbox() + CrLf,
        QStringLiteral("Date: ") + dateText + CrLf,
        QStringLiteral("Subject: ") + subject + CrLf,
        QStringLiteral("X-Mailer: ") + mailerName() + CrLf,
        CrLf,
    };
}

QStringList mailBodyPieces(const QString &body)
{
    QStringList pieces;
    const QString remaining = CrLf + body;
    qsizetype at = 0;
    // A body of 2046 characters makes 2048 with the CR LF: two full pieces are cut and the last
    // one is empty. An empty body gives a single piece, just CR LF.
    while (remaining.size() - at >= MailPieceLength) {
        pieces.append(remaining.mid(at, MailPieceLength));
        at += MailPieceLength;
    }
    pieces.append(remaining.mid(at));
    return pieces;
}

QStringList mailWrites(const QString &sender, const QString &dateText, const QString &subject,
                       const QString &body)
{
    return mailHeaderLines(sender, dateText, subject) + mailBodyPieces(body);
}
