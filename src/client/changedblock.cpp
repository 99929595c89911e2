#include "changedblock.h"

#include "answerdecoder.h"

#include <QDateTime>

namespace {

// A line of an answer as the pane shows it: decoded as any answer, without its line end.
QString shownLine(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    AnswerDecoder decoder;
    return decoder.decode(line.toByteArray()) + decoder.flush();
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

QString changeTime(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm"));
}

QString changedBlock(const QString &name, const QDateTime &at, const QList<MarkedLine> &lines)
{
    QString block = QStringLiteral("[%1 changed at %2]").arg(visibleLine(name), changeTime(at));
    // A block of a million short lines would take up to twice its room as it grows.
    qsizetype room = block.size();
    for (const MarkedLine &line : lines)
        room += 3 + line.line.size(); // CR LF, mark, the line
    block.reserve(room);
    for (const MarkedLine &line : lines) {
        block += QStringLiteral("\r\n");
        block += markOf(line.mark);
        block += shownLine(line.line);
    }
    return block;
}
