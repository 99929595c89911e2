#include "panefinder.h"

#include "panetext.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A backward search reads blocks of this size from the end, each forwards.
constexpr qsizetype BackwardBlock = 1024 * 1024;

using Pattern = PaneFinder::Pattern;

const std::array<char16_t, 256> &latin1Folds()
{
    static const std::array<char16_t, 256> folds = [] {
        std::array<char16_t, 256> table {};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = QChar(char16_t(c)).toCaseFolded().unicode();
        return table;
    }();
    return folds;
}

inline char16_t folded(uchar c)
{
    return latin1Folds()[c];
}

inline char16_t folded(char16_t c)
{
    return c < 256 ? latin1Folds()[c] : QChar::toCaseFolded(char32_t(c));
}

template<typename Char>
bool matchesAt(const Char *data, const Pattern &pattern)
{
    const size_t size = pattern.units.size();
    if (pattern.folded) {
        for (size_t k = 1; k < size; ++k) {
            if (folded(data[k]) != pattern.units[k])
                return false;
        }
    } else {
        for (size_t k = 1; k < size; ++k) {
            if (char16_t(data[k]) != pattern.units[k])
                return false;
        }
    }
    return true;
}

bool isFirstUnit(char16_t c, const Pattern &pattern)
{
    for (const char16_t unit : pattern.firstUnits) {
        if (c == unit)
            return true;
    }
    return false;
}

// The first i in [0, count - size] where the pattern matches, or -1. Sixteen bytes at a time are
// compared with the characters a match may begin with, where there are few of them.
template<typename Char>
qsizetype findIn(const Char *data, qsizetype count, const Pattern &pattern)
{
    const qsizetype size = qsizetype(pattern.units.size());
    const qsizetype last = count - size; // the last start that fits
    if (size == 0 || last < 0)
        return -1;
    std::vector<char16_t> firsts;
    for (const char16_t unit : pattern.firstUnits) {
        if (sizeof(Char) == 2 || unit < 256)
            firsts.push_back(unit);
    }
    if (firsts.empty())
        return -1;
    qsizetype i = 0;
#ifdef __SSE2__
    if (firsts.size() <= 3) {
        constexpr qsizetype Step = 16 / qsizetype(sizeof(Char));
        __m128i wanted[3];
        for (size_t k = 0; k < 3; ++k) {
            const char16_t unit = firsts[qMin(k, firsts.size() - 1)];
            wanted[k] = sizeof(Char) == 1 ? _mm_set1_epi8(char(unit)) : _mm_set1_epi16(short(unit));
        }
        for (; i + Step <= last + 1; i += Step) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            __m128i hits;
            if constexpr (sizeof(Char) == 1)
                hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, wanted[0]),
                                                 _mm_cmpeq_epi8(block, wanted[1])),
                                    _mm_cmpeq_epi8(block, wanted[2]));
            else
                hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, wanted[0]),
                                                 _mm_cmpeq_epi16(block, wanted[1])),
                                    _mm_cmpeq_epi16(block, wanted[2]));
            unsigned mask = unsigned(_mm_movemask_epi8(hits));
            while (mask != 0) {
                const qsizetype at = i + __builtin_ctz(mask) / qsizetype(sizeof(Char));
                if (matchesAt(data + at, pattern))
                    return at;
                mask &= sizeof(Char) == 1 ? mask - 1 : ~(3u << (__builtin_ctz(mask) & ~1u));
            }
        }
    }
#endif
    for (; i <= last; ++i) {
        if (isFirstUnit(char16_t(data[i]), pattern) && matchesAt(data + i, pattern))
            return i;
    }
    return -1;
}

} // namespace

PaneFinder::PaneFinder(const PaneText &text) : m_text(&text) {}

void PaneFinder::setText(const PaneText &text)
{
    m_text = &text;
    m_countDone = m_needle.isEmpty();
    m_counted = 0;
    m_ordinal = 0;
}

void PaneFinder::setNeedle(const QString &needle, Qt::CaseSensitivity sensitivity)
{
    m_needle = needle.left(LongestNeedle);
    m_sensitivity = sensitivity;
    m_pattern = {};
    m_pattern.folded = sensitivity == Qt::CaseInsensitive;
    for (const QChar c : std::as_const(m_needle))
        m_pattern.units.push_back(m_pattern.folded ? folded(c.unicode()) : c.unicode());
    if (!m_pattern.units.empty()) {
        const char16_t first = m_pattern.units.front();
        if (m_pattern.folded) {
            // Every character that folds to it: 'k' begins "KELVIN" with K, k and the Kelvin sign.
            for (char32_t c = 0; c <= 0xFFFF; ++c) {
                if (folded(char16_t(c)) == first)
                    m_pattern.firstUnits.push_back(char16_t(c));
            }
        } else {
            m_pattern.firstUnits.push_back(first);
        }
    }
    m_countDone = m_needle.isEmpty();
    m_counted = 0;
    m_ordinal = 0;
}

// The first match that starts in [from, to) and lies inside the text, or -1. The text is read as
// it is stored; a match that spans the end of a run is looked for in a copy of the characters
// around it.
qsizetype PaneFinder::firstIn(qsizetype from, qsizetype to) const
{
    const qsizetype size = qsizetype(m_pattern.units.size());
    if (size == 0)
        return -1;
    from = qMax(qsizetype(0), from);
    to = qMin(to, m_text->length() - size + 1);
    if (from >= to)
        return -1;
    qsizetype result = -1;
    const qsizetype end = to + size - 1; // the end of the text a match may reach
    m_text->visitStorage(
        from, end - from, [&](qsizetype position, const auto *data, qsizetype count) {
            const qsizetype found = findIn(data, count, m_pattern);
            if (found >= 0 && position + found < to) {
                result = position + found;
                return false;
            }
            // Starts in the last size - 1 places of the run go on into the next one.
            const qsizetype runEnd = position + count;
            if (size > 1 && runEnd < end) {
                const qsizetype first = qMax(from, runEnd - size + 1);
                char16_t window[2 * LongestNeedle];
                const qsizetype read = m_text->copyTo(first, runEnd + size - 1 - first, window);
                const qsizetype across = findIn(window, read, m_pattern);
                if (across >= 0 && first + across < runEnd && first + across < to) {
                    result = first + across;
                    return false;
                }
            }
            return position + count < to;
        });
    return result;
}

// The last match that starts in [from, to) and lies inside the text, or -1.
qsizetype PaneFinder::lastIn(qsizetype from, qsizetype to) const
{
    const qsizetype size = qsizetype(m_pattern.units.size());
    if (size == 0)
        return -1;
    from = qMax(qsizetype(0), from);
    to = qMin(to, m_text->length() - size + 1);
    for (qsizetype end = to; end > from; end -= BackwardBlock) {
        const qsizetype block = qMax(from, end - BackwardBlock);
        qsizetype last = -1;
        for (qsizetype found = firstIn(block, end); found >= 0; found = firstIn(found + 1, end))
            last = found;
        if (last >= 0)
            return last;
    }
    return -1;
}

PaneFinder::Match PaneFinder::findForward(qsizetype from) const
{
    from = qBound(qsizetype(0), from, m_text->length());
    qsizetype found = firstIn(from, m_text->length());
    bool wrapped = false;
    if (found < 0) {
        found = firstIn(0, from);
        wrapped = true;
    }
    if (found < 0)
        return {};
    return {found, m_needle.size(), wrapped};
}

PaneFinder::Match PaneFinder::findBackward(qsizetype before) const
{
    before = qBound(qsizetype(0), before, m_text->length());
    qsizetype found = lastIn(0, before - m_needle.size() + 1);
    bool wrapped = false;
    if (found < 0) {
        found = lastIn(before - m_needle.size() + 1, m_text->length());
        wrapped = true;
    }
    if (found < 0)
        return {};
    return {found, m_needle.size(), wrapped};
}

std::vector<qsizetype> PaneFinder::matchesIn(qsizetype from, qsizetype to) const
{
    std::vector<qsizetype> matches;
    for (qsizetype found = firstIn(from, to); found >= 0;
         found = firstIn(found + m_needle.size(), to))
        matches.push_back(found);
    return matches;
}

void PaneFinder::restartCount(qsizetype current)
{
    m_countPosition = 0;
    m_counted = 0;
    m_current = current;
    m_ordinal = 0;
    m_countDone = m_needle.isEmpty();
    m_countOrigin = m_text->origin().characters;
}

bool PaneFinder::countSome(qsizetype characters)
{
    if (m_countDone)
        return true;
    if (m_text->origin().characters != m_countOrigin)
        restartCount(m_current < 0 ? -1 : m_current); // the text before the count has gone
    const qsizetype size = m_needle.size();
    const qsizetype end = qMin(m_text->length(), m_countPosition + characters);
    for (;;) {
        const qsizetype found = firstIn(m_countPosition, end);
        if (found < 0)
            break;
        // A match found going backwards may overlap the ones counted going forwards: it counts
        // as the one it overlaps.
        if (m_current >= 0 && m_ordinal == 0 && found > m_current && m_counted > 0)
            m_ordinal = m_counted;
        ++m_counted;
        if (found == m_current)
            m_ordinal = m_counted;
        m_countPosition = found + size;
    }
    m_countPosition = qMax(m_countPosition, end);
    m_countDone = m_countPosition >= m_text->length() - size + 1;
    if (m_countDone && m_current >= 0 && m_ordinal == 0 && m_counted > 0)
        m_ordinal = m_counted;
    return m_countDone;
}
