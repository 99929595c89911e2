#include "linecomparison.h"

#include <QHashFunctions>

#include <algorithm>
#include <vector>

AnswerLines::AnswerLines(const QByteArray &bytes) : text(bytes)
{
    // An answer may be a million short lines; lists that grow as they go would take up to
    // twice their room.
    const qsizetype lines = text.count('\n') + 1;
    ends.reserve(lines);
    hashes.reserve(lines);
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf('\n', start);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        ends.append(end);
        // The seed is fixed: hashes of two answers are compared with each other.
        hashes.append(qHash(QByteArrayView(text).sliced(start, end - start), 0));
        start = end;
    }
}

QByteArrayView AnswerLines::line(qsizetype index) const
{
    const qsizetype start = index == 0 ? 0 : ends.at(index - 1);
    return QByteArrayView(text).sliced(start, ends.at(index) - start);
}

namespace {

// Lines with the same hash are the same line only when their bytes are: a hash that two lines
// share by chance makes them a removed and an added line.
bool sameLine(const AnswerLines &before, qsizetype i, const AnswerLines &after, qsizetype j)
{
    return before.hash(i) == after.hash(j) && before.line(i) == after.line(j);
}

struct Range
{
    qsizetype beforeStart, beforeEnd, afterStart, afterEnd;
};

// Myers' greedy search for the shortest edit script between the middles, appended to lines.
// The frontier of each step is kept, as far as the step reached (2d + 1 entries), so that the
// path can be walked back: memory grows with the square of the changes, which the change bound
// holds. False, with nothing appended, when the work or the number of changes goes past its
// bound.
bool shortestScript(const AnswerLines &before, const AnswerLines &after, const Range &range,
                    qint64 workLimit, int changeLimit, QList<MarkedLine> &lines)
{
    const qsizetype n = range.beforeEnd - range.beforeStart;
    const qsizetype m = range.afterEnd - range.afterStart;
    const qsizetype most = qMin<qsizetype>(n + m, changeLimit);
    const qsizetype offset = most + 1;
    std::vector<qsizetype> frontier(size_t(2 * most + 3), 0);
    // trace[d]: the frontier before step d, for k from -(d - 1) to d - 1.
    std::vector<std::vector<qsizetype>> trace;
    const auto reached = [&trace](qsizetype d, qsizetype k) {
        return trace[size_t(d)][size_t(k + d - 1)];
    };
    const auto same = [&](qsizetype x, qsizetype y) {
        return sameLine(before, range.beforeStart + x, after, range.afterStart + y);
    };
    const auto goesDown = [](qsizetype d, qsizetype k, qsizetype left, qsizetype right) {
        return k == -d || (k != d && left < right);
    };
    qint64 work = 0;
    qsizetype found = -1;
    for (qsizetype d = 0; d <= most && found < 0; ++d) {
        if (d == 0)
            trace.emplace_back();
        else
            trace.emplace_back(frontier.begin() + (offset - (d - 1)),
                               frontier.begin() + (offset + d));
        for (qsizetype k = -d; k <= d; k += 2) {
            const qsizetype left = frontier[size_t(offset + k - 1)];
            const qsizetype right = frontier[size_t(offset + k + 1)];
            // Down is a line added, right a line removed.
            qsizetype x = goesDown(d, k, left, right) ? right : left + 1;
            qsizetype y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
                ++work;
            }
            ++work;
            frontier[size_t(offset + k)] = x;
            if (work > workLimit)
                return false;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return false;

    // Walk back from the end, step by step; the lines come last first.
    const qsizetype firstOfMiddle = lines.size();
    qsizetype x = n;
    qsizetype y = m;
    for (qsizetype d = found; d > 0; --d) {
        const qsizetype k = x - y;
        const qsizetype left = k - 1 >= -(d - 1) ? reached(d, k - 1) : 0;
        const qsizetype right = k + 1 <= d - 1 ? reached(d, k + 1) : 0;
        const bool down = goesDown(d, k, left, right);
        const qsizetype startX = down ? right : left + 1;
        const qsizetype startY = startX - k;
        while (x > startX && y > startY) {
            --x;
            --y;
            lines.append({MarkedLine::Mark::Same, after.line(range.afterStart + y)});
        }
        if (down) {
            --y;
            lines.append({MarkedLine::Mark::Added, after.line(range.afterStart + y)});
        } else {
            --x;
            lines.append({MarkedLine::Mark::Removed, before.line(range.beforeStart + x)});
        }
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        lines.append({MarkedLine::Mark::Same, after.line(range.afterStart + y)});
    }
    std::reverse(lines.begin() + firstOfMiddle, lines.end());
    return true;
}

} // namespace

QList<MarkedLine> LineComparison::compare(const AnswerLines &before, const AnswerLines &after,
                                          qint64 workLimit, int changeLimit)
{
    Range range {0, before.count(), 0, after.count()};
    while (range.beforeStart < range.beforeEnd && range.afterStart < range.afterEnd
           && sameLine(before, range.beforeStart, after, range.afterStart)) {
        ++range.beforeStart;
        ++range.afterStart;
    }
    while (range.beforeEnd > range.beforeStart && range.afterEnd > range.afterStart
           && sameLine(before, range.beforeEnd - 1, after, range.afterEnd - 1)) {
        --range.beforeEnd;
        --range.afterEnd;
    }

    QList<MarkedLine> lines;
    lines.reserve(after.count()); // each of its lines is there, besides the removed ones
    for (qsizetype j = 0; j < range.afterStart; ++j)
        lines.append({MarkedLine::Mark::Same, after.line(j)});
    if (!shortestScript(before, after, range, workLimit, changeLimit, lines)) {
        for (qsizetype i = range.beforeStart; i < range.beforeEnd; ++i)
            lines.append({MarkedLine::Mark::Removed, before.line(i)});
        for (qsizetype j = range.afterStart; j < range.afterEnd; ++j)
            lines.append({MarkedLine::Mark::Added, after.line(j)});
    }
    for (qsizetype j = range.afterEnd; j < after.count(); ++j)
        lines.append({MarkedLine::Mark::Same, after.line(j)});
    return lines;
}
