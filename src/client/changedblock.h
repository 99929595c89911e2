#pragma once

#include "linecomparison.h"

#include <QString>

class QDateTime;

// What the pane shows when a watched answer changed: "[bob@example.org changed at 12:05]" and
// then the later answer, line by line, each behind its mark: "+" for a line it added, "-" for
// a line of the earlier answer it dropped, a blank for the others. The marks are text, so a
// screen reader reads them, and the block is the log's: the same in every language. Lines are
// joined by CR LF, without one after the last.
QString changedBlock(const QString &name, const QDateTime &at, const QList<MarkedLine> &lines);

// The time a change is told by, in the block and wherever the window names it: "12:05".
QString changeTime(const QDateTime &at);
