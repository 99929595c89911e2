#include "panetext.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

PaneText::PaneText() = default;
PaneText::~PaneText() = default;

void PaneText::appendLine(QStringView line)
{
    append(line);
    append(u"\r\n");
}

void PaneText::append(QStringView text)
{
    const auto *source = reinterpret_cast<const char16_t *>(text.data());
    qsizetype remaining = text.size();
    while (remaining > 0) {
        const qsizetype offset = m_length & (ChunkSize - 1);
        if (offset == 0 && qsizetype(m_chunks.size()) == (m_length >> ChunkShift))
            addChunk();
        const qsizetype run = qMin(remaining, ChunkSize - offset);
        char16_t *target = m_chunks[m_length >> ChunkShift].get() + offset;
        std::memcpy(target, source, size_t(run) * sizeof(char16_t));
        indexLines(target, run, m_length);
        m_length += run;
        source += run;
        remaining -= run;
    }
}

// Chunks are left uninitialised, so memory is only taken as text is written into them. The
// first chunk takes ordinary pages, which keeps a short journal small; every further chunk asks
// for huge pages, at the cost of at most one partly used 2 MiB page. Page faults are what
// filling fresh memory costs most (about 40 us per 4 KiB page on a virtual machine), so a large
// pane takes one fault per 2 MiB instead of 512.
void PaneText::addChunk()
{
    constexpr size_t bytes = size_t(ChunkSize) * sizeof(char16_t);
    void *chunk = nullptr;
    if (m_chunks.empty()) {
        chunk = std::malloc(bytes);
    } else {
        chunk = std::aligned_alloc(bytes, bytes);
#ifdef MADV_HUGEPAGE
        if (chunk)
            madvise(chunk, bytes, MADV_HUGEPAGE);
#endif
    }
    if (!chunk)
        throw std::bad_alloc();
    m_chunks.emplace_back(static_cast<char16_t *>(chunk));
}

void PaneText::FreeChunk::operator()(char16_t *chunk) const
{
    std::free(chunk);
}

void PaneText::indexLines(const char16_t *data, qsizetype count, qsizetype firstPosition)
{
    qsizetype columns = m_lastLineColumns;
    bool afterCr = m_endsWithCr;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = data[i];
        if (c > u'\r') {
            ++columns;
            afterCr = false;
            continue;
        }
        if (c == u'\n') {
            if (afterCr) {
                // The CR before it already ended the line; the next line starts after the LF.
                ++*(m_lineStarts[(m_lineCount - 2) >> IndexShift].get()
                    + ((m_lineCount - 2) & (IndexBlockSize - 1)));
            } else {
                m_longestEndedColumns = qMax(m_longestEndedColumns, columns);
                columns = 0;
                addLineStart(firstPosition + i + 1);
            }
            afterCr = false;
        } else if (c == u'\r') {
            m_longestEndedColumns = qMax(m_longestEndedColumns, columns);
            columns = 0;
            addLineStart(firstPosition + i + 1);
            afterCr = true;
        } else {
            columns = c == u'\t' ? (columns / TabWidth + 1) * TabWidth : columns + 1;
            afterCr = false;
        }
    }
    m_lastLineColumns = columns;
    m_endsWithCr = afterCr;
}

void PaneText::addLineStart(qsizetype position)
{
    const qsizetype slot = m_lineCount - 1;
    if ((slot & (IndexBlockSize - 1)) == 0)
        m_lineStarts.emplace_back(new qsizetype[IndexBlockSize]);
    m_lineStarts[slot >> IndexShift][slot & (IndexBlockSize - 1)] = position;
    ++m_lineCount;
}

void PaneText::clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_lineStarts.clear();
    m_lineStarts.shrink_to_fit();
    m_length = 0;
    m_lineCount = 1;
    m_lastLineColumns = 0;
    m_longestEndedColumns = 0;
    m_endsWithCr = false;
}

QChar PaneText::at(qsizetype position) const
{
    if (position < 0 || position >= m_length)
        return QChar();
    return QChar(m_chunks[position >> ChunkShift].get()[position & (ChunkSize - 1)]);
}

QString PaneText::text() const
{
    return substring(0, m_length);
}

QString PaneText::substring(qsizetype start, qsizetype length) const
{
    // Only the part of the range that lies inside the text.
    const qsizetype end = qBound(qsizetype(0), start + qMax(qsizetype(0), length), m_length);
    start = qBound(qsizetype(0), start, m_length);
    length = qMax(qsizetype(0), end - start);
    QString result(length, Qt::Uninitialized);
    QChar *out = result.data();
    visitRange(start, length, [&out](const QChar *data, qsizetype count) {
        std::memcpy(static_cast<void *>(out), data, size_t(count) * sizeof(QChar));
        out += count;
        return true;
    });
    return result;
}

qsizetype PaneText::lineStart(qsizetype line) const
{
    if (line <= 0)
        return 0;
    if (line >= m_lineCount)
        return m_length;
    const qsizetype slot = line - 1;
    return m_lineStarts[slot >> IndexShift][slot & (IndexBlockSize - 1)];
}

qsizetype PaneText::lineLength(qsizetype line) const
{
    if (line < 0 || line >= m_lineCount)
        return 0;
    const qsizetype start = lineStart(line);
    if (line == m_lineCount - 1)
        return m_length - start;
    qsizetype end = lineStart(line + 1) - 1;                // the LF, or a lone CR
    if (at(end) == u'\n' && end > start && at(end - 1) == u'\r')
        --end;
    return end - start;
}

qsizetype PaneText::lineAt(qsizetype position) const
{
    // The last line whose start is at or before the position.
    qsizetype low = 0;
    qsizetype high = m_lineCount - 1;
    while (low < high) {
        const qsizetype middle = low + (high - low + 1) / 2;
        if (lineStart(middle) <= position)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

qsizetype PaneText::longestLineColumns() const
{
    return qMax(m_longestEndedColumns, m_lastLineColumns);
}
