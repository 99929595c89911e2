#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The text of the output pane: exactly the characters appended, line ends included.
//
// The pane is the program's journal and can reach hundreds of megabytes (a long answer, a
// server that has logged callers for weeks), so the text lives in fixed-size chunks that are
// never moved once written, and the display lines are indexed by their start offsets only.
// Appending costs time in proportion to the text appended, never to what is already there.
//
// Display lines end at CR LF, at LF alone and at CR alone, as a text box shows them; a CR LF
// that arrives split across two appends still ends one line, not two.
class PaneText
{
public:
    PaneText();
    ~PaneText();
    PaneText(const PaneText &) = delete;
    PaneText &operator=(const PaneText &) = delete;

    void appendLine(QStringView line);   // the line, then CR LF
    void append(QStringView text);       // as it is, no line end added
    void clear();

    qsizetype length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }
    QChar at(qsizetype position) const;
    QString text() const;
    QString substring(qsizetype start, qsizetype length) const;

    // Display lines: there is always at least one, and an empty one follows a final line end.
    qsizetype lineCount() const { return m_lineCount; }
    qsizetype lineStart(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const;       // without its line end
    qsizetype lineAt(qsizetype position) const;       // the line that holds this position
    // Widest display line in columns, a tab advancing to the next multiple of TabWidth.
    qsizetype longestLineColumns() const;

    // Calls visit(const QChar *data, qsizetype count) for consecutive runs of the range until
    // it returns false; runs are as long as the storage allows, so scanning stays cheap.
    template<typename Visit>
    void visitRange(qsizetype start, qsizetype count, Visit visit) const;

    static constexpr int TabWidth = 8;
    static constexpr int ChunkShift = 20;                // 1 Mi characters, 2 MiB
    static constexpr qsizetype ChunkSize = qsizetype(1) << ChunkShift;

private:
    struct FreeChunk
    {
        void operator()(char16_t *chunk) const;
    };
    void addChunk();
    static constexpr int IndexShift = 12;                // 4096 line starts, 32 KiB
    static constexpr qsizetype IndexBlockSize = qsizetype(1) << IndexShift;

    void indexLines(const char16_t *data, qsizetype count, qsizetype firstPosition);
    void addLineStart(qsizetype position);

    std::vector<std::unique_ptr<char16_t, FreeChunk>> m_chunks;
    std::vector<std::unique_ptr<qsizetype[]>> m_lineStarts;  // line 0 starts at 0, not stored
    qsizetype m_length = 0;
    qsizetype m_lineCount = 1;
    qsizetype m_lastLineColumns = 0;
    qsizetype m_longestEndedColumns = 0;
    bool m_endsWithCr = false;
};

template<typename Visit>
void PaneText::visitRange(qsizetype start, qsizetype count, Visit visit) const
{
    if (start < 0)
        start = 0;
    if (count > m_length - start)
        count = m_length - start;
    while (count > 0) {
        const qsizetype offset = start & (ChunkSize - 1);
        const qsizetype run = qMin(count, ChunkSize - offset);
        const auto *data = reinterpret_cast<const QChar *>(m_chunks[start >> ChunkShift].get());
        if (!visit(data + offset, run))
            return;
        start += run;
        count -= run;
    }
}
