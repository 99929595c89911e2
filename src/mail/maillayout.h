#pragma once

#include <QString>
#include <QStringList>

// The program's name in the "X-Mailer:" header of every feedback mail.
QString mailerName();

// The most characters the body is written in at a time.
constexpr int MailPieceLength = 1024;

// The six header lines of a feedback mail, each ending in CR LF, the last one empty. The "To:"
// line always names the maker's mailbox: the feedback mail has no other recipient.
QStringList mailHeaderLines(const QString &sender, const QString &dateText, const QString &subject);

// The body as it is written: CR LF in front, then cut by character count alone into pieces of
// MailPieceLength and a last piece with the rest, written even when nothing is left.
QStringList mailBodyPieces(const QString &body);

// Every text written for one message, in order: the header lines, then the body pieces.
QStringList mailWrites(const QString &sender, const QString &dateText, const QString &subject,
                       const QString &body);
