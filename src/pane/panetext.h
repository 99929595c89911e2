#pragma once

#include "client/textstyle.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

// The text of the output pane: exactly the characters appended, line ends included.
//
// The pane is the program's journal and can reach hundreds of megabytes (a long answer, a
// server that has logged callers for weeks), so the text lives in chunks of a fixed number of
// characters that are never moved once written, and the display lines are indexed by their start
// offsets only. Appending costs time in proportion to the text appended, never to what is
// already there.
//
// Nearly every answer and every log line is ASCII, so a chunk keeps one byte per character
// (Latin-1) until a character past U+00FF comes; only then is it widened to UTF-16. That halves
// the memory a long answer takes, and with it the time spent first touching that memory.
//
// The memory it takes is bounded: once its chunks and line index together pass the limit, the
// oldest chunks are dropped whole, and with them the lines that start in them. The text then
// begins with one notice line that says how many lines are gone; that line is part of the text
// like any other, so what is saved, printed and copied is what the pane shows.
//
// Colours an answer asked for are kept as runs beside the text: where each starts and the style
// from there on. They count towards the limit with the text and go with the lines they are on.
//
// Display lines end at CR LF, at LF alone and at CR alone, as a text box shows them; a CR LF
// that arrives split across two appends still ends one line, not two.
class PaneText
{
public:
    // Enough for days of callers or a very long answer, while the program stays far below
    // what a desktop can spare.
    static constexpr qint64 DefaultMemoryLimit = qint64(256) * 1024 * 1024;

    PaneText();
    ~PaneText();
    PaneText(const PaneText &) = delete;
    PaneText &operator=(const PaneText &) = delete;
    // Takes the other's chunks, index and runs as they are, copying no character; the other is
    // left empty, with the default limit.
    PaneText(PaneText &&other) noexcept;
    PaneText &operator=(PaneText &&other) noexcept;
    void swap(PaneText &other) noexcept;

    void appendLine(QStringView line); // the line, then CR LF
    void append(QStringView text);     // as it is, no line end added
    void append(QLatin1StringView text);
    void clear();
    // How often the text was cleared: a position taken before a clear means nothing after it.
    quint64 clearCount() const { return clears; }

    // Lowering the limit drops what no longer fits at once.
    void setMemoryLimit(qint64 bytes);
    qint64 memoryLimit() const { return byteLimit; }
    // What the text takes now: its chunks, its line index and its style runs.
    qint64 memoryBytes() const;
    // Lines dropped from the front since the last clear, a line cut in the middle among them.
    qint64 droppedLines() const;
    // Whether appending that many characters, in that many style runs, could drop text from the
    // front.
    bool mayDropOnAppending(qsizetype characters, qsizetype styleRuns = 0) const;

    // The style of the text appended from now on; plain until set.
    void setStyle(const TextStyle &style);
    bool hasStyles() const { return !runs.empty(); }
    // The longest stretch around a position that has one style, and that style.
    struct StyledRange
    {
        qsizetype start = 0;
        qsizetype length = 0;
        TextStyle style;
    };
    StyledRange styleAt(qsizetype position) const;
    // Calls visit(start, length, style) for consecutive stretches of one style that make up the
    // range.
    template<typename Visit>
    void visitStyles(qsizetype start, qsizetype count, Visit visit) const;

    qsizetype length() const { return noticeLine.size() + absoluteLength - textStart; }
    bool isEmpty() const { return length() == 0; }
    QChar at(qsizetype position) const;
    QString text() const;
    QString substring(qsizetype start, qsizetype length) const;
    // Copies the part of the range that lies inside the text, as UTF-16, and gives its length.
    qsizetype copyTo(qsizetype start, qsizetype length, char16_t *out) const;

    // Display lines: there is always at least one, and an empty one follows a final line end.
    qsizetype lineCount() const { return noticeLines() + absoluteLineCount - firstLine; }
    qsizetype lineStart(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const; // without its line end
    qsizetype lineAt(qsizetype position) const; // the line that holds this position
    // Widest display line in columns, a tab advancing to the next multiple of TabWidth.
    qsizetype longestLineColumns() const;

    // Where positions and line numbers are counted from. Dropping text moves it; whoever keeps
    // a position or a line number across an append takes the origin before it and maps them.
    struct Origin
    {
        qint64 characters = 0;
        qint64 lines = 0;
        qsizetype noticeLength = 0;
        bool operator!=(const Origin &other) const
        {
            return characters != other.characters || lines != other.lines
                   || noticeLength != other.noticeLength;
        }
    };
    Origin origin() const;
    // Where a position or a line taken under an earlier origin stands now. A place in text
    // that is gone moves to the start of what is left; a place in the notice stays there.
    qsizetype mapPosition(const Origin &before, qsizetype position) const;
    qsizetype mapLine(const Origin &before, qsizetype line) const;

    // Calls visit(const QChar *data, qsizetype count) for consecutive runs of the range until
    // it returns false. Runs are long enough to keep scanning cheap: as long as the storage
    // allows where it is UTF-16, VisitRun characters at most where it is Latin-1.
    template<typename Visit>
    void visitRange(qsizetype start, qsizetype count, Visit visit) const;
    // Calls visit(position, data, count) for the runs of the range as they are stored, data a
    // const uchar * (Latin-1) or a const char16_t *, until it returns false. Runs end only where
    // the storage does: at the end of the notice line and at each chunk's end.
    template<typename Visit>
    void visitStorage(qsizetype start, qsizetype count, Visit visit) const;

    static constexpr int TabWidth = 8;
    // 2 Mi characters: 2 MiB as Latin-1, 4 MiB as UTF-16, whole huge pages either way.
    static constexpr int ChunkShift = 21;
    static constexpr qsizetype ChunkSize = qsizetype(1) << ChunkShift;
    static constexpr qsizetype VisitRun = 2048;

private:
    // Narrows a range to the text there is.
    void clampToText(qsizetype &start, qsizetype &count) const
    {
        start = qMax<qsizetype>(start, 0);
        count = qMin(count, length() - start);
    }
    // Positions and line numbers inside are absolute: counted from the last clear, dropped
    // text included, so that nothing needs rewriting when the front goes.
    struct Chunk
    {
        void *data = nullptr;
        bool wide = false; // UTF-16; else Latin-1
        const char16_t *wideData() const { return static_cast<const char16_t *>(data); }
        const uchar *narrowData() const { return static_cast<const uchar *>(data); }
        qint64 bytes() const { return wide ? WideChunkBytes : NarrowChunkBytes; }
        // The widest line that ends here. The first line to end here may have begun in a chunk
        // that is gone by now, so it is kept apart, with the place of its end.
        qsizetype firstLineEnd = -1;
        qsizetype firstLineColumns = 0;
        qsizetype otherLinesColumns = 0;
    };
    // 256 Ki line starts, 2 MiB: one huge page, like a chunk.
    static constexpr int IndexShift = 18;
    static constexpr qsizetype IndexBlockSize = qsizetype(1) << IndexShift;
    static constexpr qint64 NarrowChunkBytes = ChunkSize;
    static constexpr qint64 WideChunkBytes = ChunkSize * qint64(sizeof(char16_t));
    static constexpr qint64 IndexBlockBytes = IndexBlockSize * qint64(sizeof(qsizetype));

    template<typename Char>
    void appendChars(const Char *source, qsizetype count);
    Chunk &chunkForAppending();
    void addChunk();
    void widen(Chunk &chunk, qsizetype characters);
    static void *allocateChunk(bool wide);
    void releaseChunk(const Chunk &chunk);
    template<typename Char>
    void indexLines(const Char *data, qsizetype count, qsizetype firstPosition, Chunk &chunk);
    void addLineStart(qsizetype position);
    void addIndexBlock();
    qsizetype absoluteLineStart(qsizetype line) const;
    char16_t absoluteAt(qsizetype position) const;
    // Copies count characters from an absolute position, all in one chunk, as UTF-16.
    void copyRun(qsizetype position, qsizetype count, char16_t *out) const;
    void keepWithinLimit();
    void dropOldestChunk();
    void releaseChunks();
    void updateNotice();
    qsizetype noticeLines() const { return noticeLine.isEmpty() ? 0 : 1; }

    struct StyleRun
    {
        qsizetype start; // absolute; the run lasts until the next one starts
        TextStyle style;
    };
    std::deque<StyleRun>::const_iterator runAfter(qsizetype absolute) const;
    void dropStyleRunsBefore(qsizetype absolute);

    std::vector<Chunk> chunks; // oldest first
    qsizetype firstChunk = 0;  // number of chunks.front()
    qint64 chunkBytes = 0;     // what all the chunks take
    struct ReleaseIndexBlock
    {
        void operator()(qsizetype *block) const;
    };
    using IndexBlock = std::unique_ptr<qsizetype[], ReleaseIndexBlock>;
    std::vector<IndexBlock> lineStarts; // line 0 starts at 0, not stored
    qsizetype *lastIndexBlock = nullptr;
    qsizetype firstIndexBlock = 0; // number of lineStarts.front()
    qsizetype absoluteLength = 0;  // where the next character goes
    qsizetype textStart = 0;       // the first character kept
    qsizetype absoluteLineCount = 1;
    qsizetype firstLine = 0;   // the first line kept
    bool firstLineCut = false; // kept from its middle only
    QString noticeLine;        // with its CR LF; empty if none
    qint64 byteLimit = DefaultMemoryLimit;
    qsizetype lastLineColumns = 0;
    bool endsWithCr = false;
    std::deque<StyleRun> runs; // oldest first; before the first the text is plain
    quint64 clears = 0;
};

template<typename Visit>
void PaneText::visitRange(qsizetype start, qsizetype count, Visit visit) const
{
    // The text as stored, with its Latin-1 runs widened VisitRun characters at a time.
    visitStorage(start, count, [&visit](qsizetype, const auto *data, qsizetype run) {
        if constexpr (sizeof(*data) == sizeof(char16_t)) {
            return bool(visit(reinterpret_cast<const QChar *>(data), run));
        } else {
            char16_t widened[VisitRun];
            for (qsizetype done = 0; done < run;) {
                const qsizetype piece = qMin(run - done, VisitRun);
                std::copy(data + done, data + done + piece, widened);
                if (!visit(reinterpret_cast<const QChar *>(widened), piece))
                    return false;
                done += piece;
            }
            return true;
        }
    });
}

template<typename Visit>
void PaneText::visitStorage(qsizetype start, qsizetype count, Visit visit) const
{
    clampToText(start, count);
    const qsizetype notice = noticeLine.size();
    if (start < notice && count > 0) {
        const qsizetype run = qMin(count, notice - start);
        if (!visit(start, reinterpret_cast<const char16_t *>(noticeLine.constData()) + start, run))
            return;
        start += run;
        count -= run;
    }
    qsizetype position = start - notice + textStart;
    while (count > 0) {
        const qsizetype offset = position & (ChunkSize - 1);
        const Chunk &chunk = chunks[size_t((position >> ChunkShift) - firstChunk)];
        const qsizetype run = qMin(count, ChunkSize - offset);
        const bool more = chunk.wide ? visit(start, chunk.wideData() + offset, run)
                                     : visit(start, chunk.narrowData() + offset, run);
        if (!more)
            return;
        position += run;
        start += run;
        count -= run;
    }
}

template<typename Visit>
void PaneText::visitStyles(qsizetype start, qsizetype count, Visit visit) const
{
    clampToText(start, count);
    const qsizetype notice = noticeLine.size();
    if (start < notice && count > 0) {
        const qsizetype run = qMin(count, notice - start);
        visit(start, run, TextStyle());
        start += run;
        count -= run;
    }
    if (count <= 0)
        return;
    qsizetype position = start - notice + textStart;
    const qsizetype end = position + count;
    auto next = runAfter(position);
    TextStyle style = next == runs.begin() ? TextStyle() : std::prev(next)->style;
    while (position < end) {
        const qsizetype until = next == runs.end() ? end : qMin(end, next->start);
        visit(position - textStart + notice, until - position, style);
        position = until;
        if (next != runs.end() && next->start <= position)
            style = (next++)->style;
    }
}
