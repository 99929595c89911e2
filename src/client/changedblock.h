#pragma once

#include "arrivedtext.h"
#include "linecomparison.h"

#include <QString>

#include <vector>

class QDateTime;

// The style each line of two answers starts in, as an answer's SGR sequences left it at the end
// of the lines before: what a line of a changed answer looks like with colours shown. Both
// answers must outlive it.
class LineStartStyles
{
public:
    LineStartStyles(const AnswerLines &before, const AnswerLines &after);
    // The style of a line's start; the line is one of either answer.
    TextStyle of(QByteArrayView line) const;

private:
    // From the start of this line on, lines start in this style; before the first, plain.
    struct Change
    {
        qsizetype line;
        TextStyle style;
    };
    static std::vector<Change> changesOf(const AnswerLines &answer);

    const AnswerLines &before;
    const AnswerLines &after;
    std::vector<Change> beforeChanges;
    std::vector<Change> afterChanges;
};

// What the pane shows when a watched answer changed: "[bob@example.org changed at 12:05]" and
// then the later answer, line by line, each behind its mark: "+" for a line it added, "-" for
// a line of the earlier answer it dropped, a blank for the others. The marks are text, so a
// screen reader reads them, and the block is the log's: the same in every language. Lines are
// joined by CR LF, without one after the last.
//
// Each line shows as its answer shows it: without colours, its SGR sequences in caret notation;
// with them (colours given), in the colours they ask for, from the style its answer stood in at
// the line's start. The marks, the line ends and what follows the block are in the pane's own.
ArrivedText changedBlock(const QString &name, const QDateTime &at, const QList<MarkedLine> &lines,
                         const LineStartStyles *colours = nullptr);

// The block for an earlier and a later answer: their lines compared (LineComparison), each
// shown with its colours or without.
ArrivedText changedBlock(const QString &name, const QDateTime &at, const AnswerLines &before,
                         const AnswerLines &after, bool colours);

// The time a change is told by, in the block and wherever the window names it: "12:05".
QString changeTime(const QDateTime &at);
