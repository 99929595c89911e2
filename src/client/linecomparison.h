#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// An answer as the bytes received, cut into lines with a hash for each. A line keeps its line
// end, so two answers have the same lines exactly when they have the same bytes.
class AnswerLines
{
public:
    AnswerLines() = default;
    explicit AnswerLines(const QByteArray &bytes);

    const QByteArray &bytes() const { return text; }
    qsizetype count() const { return hashes.size(); }
    QByteArrayView line(qsizetype index) const;
    size_t hash(qsizetype index) const { return hashes.at(index); }

private:
    QByteArray text;
    QList<qsizetype> ends; // the end of each line, past its LF
    QList<size_t> hashes;
};

struct MarkedLine
{
    enum class Mark { Same, Added, Removed };
    Mark mark = Mark::Same;
    QByteArrayView line; // into one of the two answers, line end included

    friend bool operator==(const MarkedLine &a, const MarkedLine &b)
    {
        return a.mark == b.mark && a.line == b.line;
    }
};

// The later answer with every line it added and every line of the earlier one it dropped, in
// order: a shortest edit script over the lines (Myers; lines compared by hash, then by bytes),
// found between the lines both share at the start and at the end. An answer of many changed
// lines would take time and memory that grow with the square of the changes: past a bound on
// the work the middle is given as all its earlier lines removed and all its later lines added,
// which is still true, only not the shortest.
class LineComparison
{
public:
    // The most steps the search takes (each a comparison of two lines) before it gives up on
    // the shortest script, and the most lines it changes within it.
    static constexpr qint64 DefaultWorkLimit = 20'000'000;
    static constexpr int DefaultChangeLimit = 1000;

    static QList<MarkedLine> compare(const AnswerLines &before, const AnswerLines &after,
                                     qint64 workLimit = DefaultWorkLimit,
                                     int changeLimit = DefaultChangeLimit);
};
