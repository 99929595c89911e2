#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// The text of an INI file as QSettings reads it back, for values by key path ("section/key";
// a path without a section goes under [General]).
//
// QSettings writes such a file itself, but one character at a time, seconds for a value of
// tens of megabytes; this writes texts and lists of texts in one pass and leaves only values
// of other kinds, rare in a hand-kept file, to QSettings. Keys keep letters, digits, "_", "-"
// and "." as they are and escape the rest; texts go as UTF-8 with backslash escapes for
// control characters, '"' and '\', in quotes when they hold ",", ";" or "=" or begin or end
// with a blank, and with a leading "@" doubled. False when a value of another kind could not
// be written.
bool iniText(const QMap<QString, QVariant> &values, QByteArray *text);
