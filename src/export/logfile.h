#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QDateTime;

// The log file that "Save As..." writes: a comment header with the date and time, an empty
// line, the output pane and two line ends, all lines ending in CR LF.
namespace LogFile {

// The name the save dialog offers.
QString offeredName();

// The date and time as the header shows them: the locale's short date, a blank, its long time.
QString timestamp(const QDateTime &when, const QLocale &locale = QLocale::system());

// The header rows up to and including the empty line that comes before the pane.
QString header(const QString &timestamp);

// The save buffer: the header, then the pane and a line end. Kept in pieces so that a large
// pane is never copied into one text.
QStringList saveBuffer(const QString &timestamp, const QString &paneText);

// Writes the pieces one after another and a last CR LF, in the locale's encoding, into a new
// file that replaces `fileName` only once it is complete: a failure leaves an earlier file
// as it was. Returns false with the reason in `error`.
bool write(const QString &fileName, const QStringList &pieces, QString *error);

} // namespace LogFile
