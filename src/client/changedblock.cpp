#include "changedblock.h"

#include "answerdecoder.h"
#include "answerstream.h"
#include "sgrparser.h"
#include "visibletext.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {

// A line of an answer without its line end.
QByteArrayView withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// A line as the pane shows an answer: decoded as any answer, its SGR sequences in caret
// notation.
QString shownLine(QByteArrayView line)
{
    AnswerDecoder decoder;
    return decoder.decode(withoutLineEnd(line).toByteArray()) + decoder.flush();
}

// A line as the pane shows an answer with colours, from the style it starts in. Most lines have
// no sequence: those are in that style throughout.
void appendColouredLine(QString &block, StyleChanges &changes, QByteArrayView line,
                        const TextStyle &start)
{
    if (!line.contains('\x1b')) {
        addStyleChange(changes, TextStyle(), block.size(), start);
        block += shownLine(line);
        addStyleChange(changes, TextStyle(), block.size(), TextStyle());
        return;
    }
    AnswerStream stream(std::numeric_limits<qint64>::max() / 2, AnswerStream::Colours::Shown,
                        start);
    for (const ArrivedText &piece :
         {stream.take(withoutLineEnd(line).toByteArray()), stream.finish()}) {
        const qsizetype base = block.size();
        const StyleChanges &styles = piece.styleChanges();
        const bool startsChanged = !styles.empty() && styles.front().offset == 0;
        addStyleChange(changes, TextStyle(), base,
                       startsChanged ? styles.front().style : TextStyle());
        for (const StyleChange &change : styles)
            addStyleChange(changes, TextStyle(), base + change.offset, change.style);
        block += piece.toString();
    }
    addStyleChange(changes, TextStyle(), block.size(), TextStyle());
}

QChar markOf(MarkedLine::Mark mark)
{
    switch (mark) {
    case MarkedLine::Mark::Added:
        return u'+';
    case MarkedLine::Mark::Removed:
        return u'-';
    case MarkedLine::Mark::Same:
        break;
    }
    return u' ';
}

} // namespace

LineStartStyles::LineStartStyles(const AnswerLines &earlier, const AnswerLines &later)
    : before(earlier), after(later), beforeChanges(changesOf(earlier)),
      afterChanges(changesOf(later))
{}

// An SGR sequence never goes on past an LF, so each line starts with nothing held back: the
// style is all the parser carries from one line to the next, and a line without an ESC leaves
// it as it was. Kept where it changes only: most answers have a few colours, or none.
std::vector<LineStartStyles::Change> LineStartStyles::changesOf(const AnswerLines &answer)
{
    std::vector<Change> changes;
    SgrParser parser;
    for (qsizetype i = 0; i < answer.count(); ++i) {
        const QByteArrayView line = answer.line(i);
        if (!line.contains('\x1b'))
            continue;
        const TextStyle was = parser.style();
        parser.take(line.toByteArray());
        if (parser.style() != was)
            changes.push_back({i + 1, parser.style()});
    }
    return changes;
}

TextStyle LineStartStyles::of(QByteArrayView line) const
{
    for (const auto &[answer, changes] :
         {std::pair {&before, &beforeChanges}, std::pair {&after, &afterChanges}}) {
        const QByteArray &bytes = answer->bytes();
        if (answer->count() == 0 || line.data() < bytes.constData()
            || line.data() >= bytes.constData() + bytes.size())
            continue;
        // The last line that starts at or before it, then the last change at or before that.
        qsizetype low = 0;
        qsizetype high = answer->count() - 1;
        while (low < high) {
            const qsizetype middle = low + (high - low + 1) / 2;
            if (answer->line(middle).data() <= line.data())
                low = middle;
            else
                high = middle - 1;
        }
        const auto next = std::upper_bound(
            changes->begin(), changes->end(), low,
            [](qsizetype index, const Change &change) { return index < change.line; });
        return next == changes->begin() ? TextStyle() : std::prev(next)->style;
    }
    return {};
}

QString changeTime(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm"));
}

ArrivedText changedBlock(const QString &name, const QDateTime &at, const QList<MarkedLine> &lines,
                         const LineStartStyles *colours)
{
    QString block = QStringLiteral("[%1 changed at %2]").arg(visibleLine(name), changeTime(at));
    // A block of a million short lines would take up to twice its room as it grows.
    qsizetype room = block.size();
    for (const MarkedLine &line : lines)
        room += 3 + line.line.size(); // CR LF, mark, the line
    block.reserve(room);
    StyleChanges changes;
    for (const MarkedLine &line : lines) {
        block += QStringLiteral("\r\n");
        block += markOf(line.mark);
        if (colours)
            appendColouredLine(block, changes, line.line, colours->of(line.line));
        else
            block += shownLine(line.line);
    }
    // The change back to the pane's own at the very end marks nothing.
    if (!changes.empty() && changes.back().offset >= block.size())
        changes.pop_back();
    ArrivedText text(block);
    text.setStyleChanges(std::move(changes));
    return text;
}

ArrivedText changedBlock(const QString &name, const QDateTime &at, const AnswerLines &before,
                         const AnswerLines &after, bool colours)
{
    const QList<MarkedLine> lines = LineComparison::compare(before, after);
    if (!colours)
        return changedBlock(name, at, lines);
    const LineStartStyles styles(before, after);
    return changedBlock(name, at, lines, &styles);
}
