#include "panetext.h"

#include "chunkmemory.h"

#include "platform/simd.h"

#include <cstring>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// How many characters from the start are neither a line end nor a tab nor any other control
// below CR: the characters that each take one column and end nothing. Sixteen at a time where
// the processor allows, since nearly all of a pane's text is such characters.
qsizetype plainRun(const char16_t *data, qsizetype count)
{
    qsizetype i = 0;
#ifdef FW_SSE2
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i zero = _mm_setzero_si128();
    // Saturating subtraction leaves zero exactly where the character is at most CR.
    const auto controls = [&](qsizetype at) {
        const auto *vector = reinterpret_cast<const __m128i *>(data + at);
        return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_loadu_si128(vector), cr), zero);
    };
    for (; i + 16 <= count; i += 16) {
        const int found = _mm_movemask_epi8(_mm_packs_epi16(controls(i), controls(i + 8)));
        if (found != 0)
            return i + __builtin_ctz(unsigned(found));
    }
#endif
    while (i < count && data[i] > u'\r')
        ++i;
    return i;
}

qsizetype plainRun(const uchar *data, qsizetype count)
{
    qsizetype i = 0;
#ifdef FW_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    // Saturating subtraction leaves zero exactly where the byte is at most CR.
    const auto controls = [&](qsizetype at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        return _mm_cmpeq_epi8(_mm_subs_epu8(bytes, cr), zero);
    };
    // Four blocks a round: most rounds find nothing, and then one test does for all four.
    for (; i + 64 <= count; i += 64) {
        const __m128i found = _mm_or_si128(_mm_or_si128(controls(i), controls(i + 16)),
                                           _mm_or_si128(controls(i + 32), controls(i + 48)));
        if (_mm_movemask_epi8(found) != 0)
            break;
    }
    for (; i + 16 <= count; i += 16) {
        const int found = _mm_movemask_epi8(controls(i));
        if (found != 0)
            return i + __builtin_ctz(unsigned(found));
    }
#endif
    while (i < count && data[i] > '\r')
        ++i;
    return i;
}

// Copies the characters up to the first one past U+00FF as Latin-1 and gives their count.
qsizetype narrowLatin1(const char16_t *source, qsizetype count, uchar *out)
{
    qsizetype i = 0;
#ifdef FW_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i + 8));
        // The high bytes of both halves, zero for every Latin-1 character.
        const __m128i upper = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(upper, zero)) != 0xFFFF)
            break;
        const __m128i mask = _mm_set1_epi16(0xFF);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         _mm_packus_epi16(_mm_and_si128(low, mask), _mm_and_si128(high, mask)));
    }
#endif
    for (; i < count && source[i] <= 0xFF; ++i)
        out[i] = uchar(source[i]);
    return i;
}

void widenLatin1(const uchar *source, qsizetype count, char16_t *out)
{
    qsizetype i = 0;
#ifdef FW_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < count; ++i)
        out[i] = source[i];
}

// A line of the log, the same in every language like the rest of the pane.
QString noticeText(qint64 droppedLines, qint64 memoryLimit)
{
    const QString notice =
        droppedLines == 1
            ? QStringLiteral("[%1 earlier line dropped to keep the pane within %2 MiB]")
            : QStringLiteral("[%1 earlier lines dropped to keep the pane within %2 MiB]");
    return notice.arg(QString::number(droppedLines), QString::number((memoryLimit + MiB / 2) / MiB))
           + QStringLiteral("\r\n");
}

} // namespace

PaneText::PaneText() = default;

PaneText::PaneText(PaneText &&other) noexcept
{
    swap(other);
}

PaneText &PaneText::operator=(PaneText &&other) noexcept
{
    PaneText taken(std::move(other));
    swap(taken);
    return *this;
}

void PaneText::swap(PaneText &other) noexcept
{
    std::swap(chunks, other.chunks);
    std::swap(firstChunk, other.firstChunk);
    std::swap(chunkBytes, other.chunkBytes);
    std::swap(lineStarts, other.lineStarts);
    std::swap(lastIndexBlock, other.lastIndexBlock);
    std::swap(firstIndexBlock, other.firstIndexBlock);
    std::swap(absoluteLength, other.absoluteLength);
    std::swap(textStart, other.textStart);
    std::swap(absoluteLineCount, other.absoluteLineCount);
    std::swap(firstLine, other.firstLine);
    std::swap(firstLineCut, other.firstLineCut);
    std::swap(noticeLine, other.noticeLine);
    std::swap(byteLimit, other.byteLimit);
    std::swap(lastLineColumns, other.lastLineColumns);
    std::swap(endsWithCr, other.endsWithCr);
    std::swap(runs, other.runs);
}

PaneText::~PaneText()
{
    releaseChunks();
}

void PaneText::appendLine(QStringView line)
{
    append(line);
    append(u"\r\n");
}

void PaneText::append(QStringView text)
{
    appendChars(reinterpret_cast<const char16_t *>(text.data()), text.size());
}

void PaneText::append(QLatin1StringView text)
{
    appendChars(reinterpret_cast<const uchar *>(text.data()), text.size());
}

template<typename Char>
void PaneText::appendChars(const Char *source, qsizetype remaining)
{
    while (remaining > 0) {
        const qsizetype offset = absoluteLength & (ChunkSize - 1);
        const qsizetype run = qMin(remaining, ChunkSize - offset);
        Chunk &chunk = chunkForAppending();
        qsizetype narrowed = 0;
        if (!chunk.wide) {
            auto *target = static_cast<uchar *>(chunk.data) + offset;
            if constexpr (sizeof(Char) == 1) {
                std::memcpy(target, source, size_t(run));
                narrowed = run;
            } else {
                narrowed = narrowLatin1(source, run, target);
                if (narrowed < run)
                    widen(chunk, offset + narrowed);
            }
        }
        if (chunk.wide) {
            auto *target = static_cast<char16_t *>(chunk.data) + offset;
            if constexpr (sizeof(Char) == 1)
                widenLatin1(source, run, target);
            else
                std::memcpy(target + narrowed, source + narrowed,
                            size_t(run - narrowed) * sizeof(char16_t));
            indexLines(chunk.wideData() + offset, run, absoluteLength, chunk);
        } else {
            indexLines(chunk.narrowData() + offset, run, absoluteLength, chunk);
        }
        absoluteLength += run;
        source += run;
        remaining -= run;
        keepWithinLimit();
    }
}

PaneText::Chunk &PaneText::chunkForAppending()
{
    if ((absoluteLength & (ChunkSize - 1)) == 0
        && (absoluteLength >> ChunkShift) == firstChunk + qsizetype(chunks.size()))
        addChunk();
    return chunks[size_t((absoluteLength >> ChunkShift) - firstChunk)];
}

// Chunks and index blocks ask for huge pages: a long answer then takes its fresh memory a fault
// per 2 MiB instead of one per 4 KiB, which on a virtual machine is most of what storing it costs.
// A short journal pays for it with at most two partly used huge pages.
void *PaneText::allocateChunk(bool wide)
{
    return ChunkMemory::allocate(size_t(wide ? WideChunkBytes : NarrowChunkBytes), true);
}

// Every chunk starts as Latin-1; widen() turns it to UTF-16 when its text asks for it.
void PaneText::addChunk()
{
    Chunk chunk;
    chunk.data = allocateChunk(false);
    chunkBytes += chunk.bytes();
    chunks.push_back(chunk);
}

// The chunk being written takes a character past U+00FF: the characters it holds are copied to
// UTF-16.
void PaneText::widen(Chunk &chunk, qsizetype characters)
{
    void *wide = allocateChunk(true);
    widenLatin1(chunk.narrowData(), characters, static_cast<char16_t *>(wide));
    releaseChunk(chunk);
    chunk.data = wide;
    chunk.wide = true;
    chunkBytes += chunk.bytes();
}

void PaneText::releaseChunk(const Chunk &chunk)
{
    ChunkMemory::release(chunk.data, size_t(chunk.bytes()));
    chunkBytes -= chunk.bytes();
}

void PaneText::ReleaseIndexBlock::operator()(qsizetype *block) const
{
    ChunkMemory::release(block, size_t(IndexBlockBytes));
}

// A line starts for nearly every 80 characters of an answer, so this is kept short enough to be
// inlined into the scan; a new block is the rare case.
inline void PaneText::addLineStart(qsizetype position)
{
    const qsizetype slot = (absoluteLineCount - 1) & (IndexBlockSize - 1);
    if (slot == 0)
        addIndexBlock();
    lastIndexBlock[slot] = position;
    ++absoluteLineCount;
}

void PaneText::addIndexBlock()
{
    void *block = ChunkMemory::allocate(size_t(IndexBlockBytes), true); // as a chunk is
    lastIndexBlock = static_cast<qsizetype *>(block);
    lineStarts.emplace_back(lastIndexBlock);
}

template<typename Char>
void PaneText::indexLines(const Char *data, qsizetype count, qsizetype firstPosition, Chunk &chunk)
{
    qsizetype columns = lastLineColumns;
    bool afterCr = endsWithCr;
    // The line ends before at and the next one starts at next.
    const auto endLine = [&](qsizetype at, qsizetype next) {
        if (chunk.firstLineEnd < 0) {
            chunk.firstLineEnd = firstPosition + at;
            chunk.firstLineColumns = columns;
        } else {
            chunk.otherLinesColumns = qMax(chunk.otherLinesColumns, columns);
        }
        columns = 0;
        addLineStart(firstPosition + next);
    };
    qsizetype i = 0;
    while (i < count) {
        const char16_t c = data[i];
        if (c > u'\r') {
            const qsizetype plain = plainRun(data + i, count - i);
            columns += plain;
            afterCr = false;
            i += plain;
        } else if (c == u'\r') {
            // A CR LF within the text is one line end; one split by the end of the text is
            // mended when its LF comes.
            const bool crLf = i + 1 < count && data[i + 1] == u'\n';
            endLine(i, crLf ? i + 2 : i + 1);
            afterCr = !crLf;
            i += crLf ? 2 : 1;
        } else if (c == u'\n') {
            if (afterCr) {
                // The CR before it already ended the line; the next line starts after the LF.
                ++lastIndexBlock[(absoluteLineCount - 2) & (IndexBlockSize - 1)];
                if (firstLine == absoluteLineCount - 1)
                    ++textStart; // the LF belongs to a line that is gone
            } else {
                endLine(i, i + 1);
            }
            afterCr = false;
            ++i;
        } else {
            columns = c == u'\t' ? (columns / TabWidth + 1) * TabWidth : columns + 1;
            afterCr = false;
            ++i;
        }
    }
    lastLineColumns = columns;
    endsWithCr = afterCr;
}

// The index keeps the start of every line after the first kept one; line n is in slot n - 1.
qsizetype PaneText::absoluteLineStart(qsizetype line) const
{
    if (line <= firstLine)
        return textStart;
    const qsizetype slot = line - 1;
    return lineStarts[size_t((slot >> IndexShift) - firstIndexBlock)][slot & (IndexBlockSize - 1)];
}

char16_t PaneText::absoluteAt(qsizetype position) const
{
    const Chunk &chunk = chunks[size_t((position >> ChunkShift) - firstChunk)];
    const qsizetype offset = position & (ChunkSize - 1);
    return chunk.wide ? chunk.wideData()[offset] : chunk.narrowData()[offset];
}

void PaneText::copyRun(qsizetype position, qsizetype count, char16_t *out) const
{
    const Chunk &chunk = chunks[size_t((position >> ChunkShift) - firstChunk)];
    const qsizetype offset = position & (ChunkSize - 1);
    if (chunk.wide)
        std::memcpy(out, chunk.wideData() + offset, size_t(count) * sizeof(char16_t));
    else
        widenLatin1(chunk.narrowData() + offset, count, out);
}

qint64 PaneText::memoryBytes() const
{
    return chunkBytes + qint64(lineStarts.size()) * IndexBlockBytes
           + qint64(runs.size()) * qint64(sizeof(StyleRun));
}

// At worst every character added is past U+00FF, so that the chunk being written is widened and
// every new one is UTF-16, and every character starts a line.
bool PaneText::mayDropOnAppending(qsizetype characters, qsizetype styleRuns) const
{
    const qint64 addedChunks = ((absoluteLength & (ChunkSize - 1)) + characters) / ChunkSize + 1;
    const qint64 addedIndexBlocks = characters / IndexBlockSize + 1;
    return memoryBytes() + addedChunks * WideChunkBytes + addedIndexBlocks * IndexBlockBytes
               + qint64(styleRuns) * qint64(sizeof(StyleRun))
           > byteLimit;
}

// A run that would hold no text gives way to the next style; runs of one style in a row are one.
void PaneText::setStyle(const TextStyle &style)
{
    if (!runs.empty() && runs.back().start == absoluteLength)
        runs.pop_back();
    const TextStyle current = runs.empty() ? TextStyle() : runs.back().style;
    if (style != current)
        runs.push_back({absoluteLength, style});
}

// The first run that starts after an absolute position.
std::deque<PaneText::StyleRun>::const_iterator PaneText::runAfter(qsizetype absolute) const
{
    return std::upper_bound(
        runs.begin(), runs.end(), absolute,
        [](qsizetype position, const StyleRun &run) { return position < run.start; });
}

// Runs that end before the text kept starts go with it.
void PaneText::dropStyleRunsBefore(qsizetype absolute)
{
    while (runs.size() >= 2 && runs[1].start <= absolute)
        runs.pop_front();
    if (runs.size() == 1 && runs.front().start <= absolute && runs.front().style.isPlain())
        runs.pop_front();
}

PaneText::StyledRange PaneText::styleAt(qsizetype position) const
{
    const qsizetype total = length();
    const qsizetype notice = noticeLine.size();
    if (position < 0 || position >= total)
        return {qBound(qsizetype(0), position, total), 0, TextStyle()};
    if (position < notice)
        return {0, notice, TextStyle()};
    const qsizetype absolute = position - notice + textStart;
    const auto next = runAfter(absolute);
    const bool inRun = next != runs.begin();
    const qsizetype runStart = inRun ? qMax(std::prev(next)->start, textStart) : textStart;
    const qsizetype runEnd = next == runs.end() ? absoluteLength : next->start;
    const qsizetype start = runStart - textStart + notice;
    return {start, runEnd - runStart, inRun ? std::prev(next)->style : TextStyle()};
}

void PaneText::setMemoryLimit(qint64 bytes)
{
    byteLimit = bytes;
    keepWithinLimit();
    updateNotice();
}

// The chunk being written stays, so a limit below one chunk, its index and its style runs is not
// met.
void PaneText::keepWithinLimit()
{
    if (memoryBytes() <= byteLimit)
        return;
    while (memoryBytes() > byteLimit && chunks.size() > 1)
        dropOldestChunk();
    updateNotice();
}

// Drops the oldest chunk and every line that starts in it. The text then starts with the first
// line that starts after it, so the lines that stay are whole, and any chunk that lies wholly
// before that line goes as well. Only a line longer than what comes after it in the chunks is
// cut: then the text starts where the next chunk does.
void PaneText::dropOldestChunk()
{
    const qsizetype boundary = (firstChunk + 1) << ChunkShift;
    qsizetype low = firstLine + 1;
    qsizetype high = absoluteLineCount;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (absoluteLineStart(middle) >= boundary)
            high = middle;
        else
            low = middle + 1;
    }
    if (low < absoluteLineCount) {
        textStart = absoluteLineStart(low);
        firstLine = low;
        firstLineCut = false;
    } else {
        textStart = boundary;
        firstLine = absoluteLineCount - 1;
        firstLineCut = true;
    }

    const qsizetype keptChunk = textStart >> ChunkShift;
    const auto droppedChunks =
        size_t(qMin<qsizetype>(keptChunk - firstChunk, qsizetype(chunks.size())));
    for (size_t i = 0; i < droppedChunks; ++i)
        releaseChunk(chunks[i]);
    chunks.erase(chunks.begin(), chunks.begin() + qptrdiff(droppedChunks));
    firstChunk = keptChunk;

    // The slot of the first kept line stays: a CR LF completed later may still move it.
    const qsizetype keptBlock = qMax<qsizetype>(0, firstLine - 1) >> IndexShift;
    const auto droppedBlocks =
        size_t(qMin<qsizetype>(keptBlock - firstIndexBlock, qsizetype(lineStarts.size())));
    lineStarts.erase(lineStarts.begin(), lineStarts.begin() + qptrdiff(droppedBlocks));
    firstIndexBlock += qsizetype(droppedBlocks);
    dropStyleRunsBefore(textStart);
}

qint64 PaneText::droppedLines() const
{
    return firstLine + (firstLineCut ? 1 : 0);
}

void PaneText::updateNotice()
{
    if (textStart > 0)
        noticeLine = noticeText(droppedLines(), byteLimit);
}

void PaneText::releaseChunks()
{
    for (const Chunk &chunk : chunks)
        releaseChunk(chunk);
    chunks.clear();
}

void PaneText::clear()
{
    ++clears;
    releaseChunks();
    chunks.shrink_to_fit();
    firstChunk = 0;
    lineStarts.clear();
    lastIndexBlock = nullptr;
    lineStarts.shrink_to_fit();
    firstIndexBlock = 0;
    absoluteLength = 0;
    textStart = 0;
    absoluteLineCount = 1;
    firstLine = 0;
    firstLineCut = false;
    noticeLine.clear();
    lastLineColumns = 0;
    endsWithCr = false;
    runs.clear();
    runs.shrink_to_fit();
}

QChar PaneText::at(qsizetype position) const
{
    if (position < 0 || position >= length())
        return QChar();
    if (position < noticeLine.size())
        return noticeLine.at(position);
    return QChar(absoluteAt(position - noticeLine.size() + textStart));
}

QString PaneText::text() const
{
    return substring(0, length());
}

QString PaneText::substring(qsizetype start, qsizetype length) const
{
    // Only the part of the range that lies inside the text.
    const qsizetype total = this->length();
    const qsizetype end = qBound(qsizetype(0), start + qMax(qsizetype(0), length), total);
    start = qBound(qsizetype(0), start, total);
    QString result(qMax(qsizetype(0), end - start), Qt::Uninitialized);
    copyTo(start, result.size(), reinterpret_cast<char16_t *>(result.data()));
    return result;
}

qsizetype PaneText::copyTo(qsizetype start, qsizetype length, char16_t *out) const
{
    const qsizetype total = this->length();
    const qsizetype end = qBound(qsizetype(0), start + qMax(qsizetype(0), length), total);
    start = qBound(qsizetype(0), start, total);
    length = qMax(qsizetype(0), end - start);
    const qsizetype notice = qBound(qsizetype(0), noticeLine.size() - start, length);
    if (notice > 0)
        std::memcpy(out, noticeLine.constData() + start, size_t(notice) * sizeof(char16_t));
    qsizetype position = start + notice - noticeLine.size() + textStart;
    for (qsizetype done = notice; done < length;) {
        const qsizetype run = qMin(length - done, ChunkSize - (position & (ChunkSize - 1)));
        copyRun(position, run, out + done);
        position += run;
        done += run;
    }
    return length;
}

qsizetype PaneText::lineStart(qsizetype line) const
{
    if (line <= 0)
        return 0;
    if (line >= lineCount())
        return length();
    const qsizetype kept = line - noticeLines() + firstLine;
    return absoluteLineStart(kept) - textStart + noticeLine.size();
}

qsizetype PaneText::lineLength(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    if (line < noticeLines())
        return noticeLine.size() - 2;
    const qsizetype kept = line - noticeLines() + firstLine;
    const qsizetype start = absoluteLineStart(kept);
    if (kept == absoluteLineCount - 1)
        return absoluteLength - start;
    qsizetype end = absoluteLineStart(kept + 1) - 1; // the LF, or a lone CR
    if (absoluteAt(end) == u'\n' && end > start && absoluteAt(end - 1) == u'\r')
        --end;
    return end - start;
}

qsizetype PaneText::lineAt(qsizetype position) const
{
    // The last line whose start is at or before the position.
    qsizetype low = 0;
    qsizetype high = lineCount() - 1;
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
    qsizetype longest = qMax(lastLineColumns, noticeLine.size() - 2);
    for (const Chunk &chunk : chunks) {
        if (chunk.firstLineEnd >= textStart)
            longest = qMax(longest, chunk.firstLineColumns);
        longest = qMax(longest, chunk.otherLinesColumns);
    }
    return longest;
}

PaneText::Origin PaneText::origin() const
{
    return {textStart - noticeLine.size(), firstLine - noticeLines(), noticeLine.size()};
}

qsizetype PaneText::mapPosition(const Origin &before, qsizetype position) const
{
    if (position < before.noticeLength)
        return qMin(position, length());
    const qsizetype moved = position - (origin().characters - before.characters);
    return qBound(noticeLine.size(), moved, length());
}

qsizetype PaneText::mapLine(const Origin &before, qsizetype line) const
{
    if (before.noticeLength > 0 && line == 0)
        return 0;
    const qsizetype moved = line - (origin().lines - before.lines);
    return qBound(qsizetype(0), moved, lineCount() - 1);
}
