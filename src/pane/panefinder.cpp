#include "panefinder.h"

#include "platform/simd.h"

#include <algorithm>
#include <array>

namespace {

// A backward search reads the text in blocks of this size from the end, the runs of each block
// last to first.
constexpr qsizetype BackwardBlock = 64 * 1024;
// The synchronous searches read the text in steps of this size, as a slice would.
constexpr qsizetype WholeStep = qsizetype(1) << 40;

using Pattern = PaneFinder::Pattern;
using Way = Pattern::Way;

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
inline char16_t unitOf(Char c, bool fold)
{
    return fold ? folded(c) : char16_t(c);
}

// For k characters of the needle matched, the longest proper prefix of them that is also their
// suffix: where a partial match goes on from when the next character does not continue it.
std::vector<int> fallbackOf(const std::vector<char16_t> &units)
{
    const int size = int(units.size());
    std::vector<int> fallback(size_t(size) + 1, 0);
    int border = 0;
    for (int matched = 1; matched < size; ++matched) {
        while (border > 0 && units[size_t(matched)] != units[size_t(border)])
            border = fallback[size_t(border)];
        if (units[size_t(matched)] == units[size_t(border)])
            ++border;
        fallback[size_t(matched) + 1] = border;
    }
    return fallback;
}

Way wayOf(std::vector<char16_t> units, bool fold)
{
    Way way;
    way.units = std::move(units);
    way.fallback = fallbackOf(way.units);
    const char16_t first = way.units.front();
    if (fold) {
        // Every character that folds to it: 'k' begins "KELVIN" with K, k and the Kelvin sign.
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            if (folded(char16_t(c)) == first)
                way.firstUnits.push_back(char16_t(c));
        }
    } else {
        way.firstUnits.push_back(first);
    }
    for (const char16_t unit : way.firstUnits) {
        if (unit < 256)
            way.narrowFirstUnits.push_back(unit);
    }
    return way;
}

template<typename Char>
const std::vector<char16_t> &firstsFor(const Way &way)
{
    return sizeof(Char) == 1 ? way.narrowFirstUnits : way.firstUnits;
}

bool isIn(char16_t c, const std::vector<char16_t> &units)
{
    return std::find(units.begin(), units.end(), c) != units.end();
}

// Finds the next place a match may begin. Sixteen bytes at a time are compared with the
// characters a match may begin with, where there are few of them: while nothing matches, that
// is all a search does. A place whose next character neither goes on with the match nor begins
// one is passed over at once, as the matcher would leave it, so that a common first character
// costs little more than a rare one. Made once for a run of text.
template<typename Char>
class FirstUnits
{
public:
    FirstUnits(const Way &way, const char16_t *foldTable)
        : firsts(firstsFor<Char>(way)), folds(foldTable), first(way.units.front()),
          second(way.units.size() >= 2 ? int(way.units[1]) : -1)
    {
#ifdef FW_SSE2
        vectored = !firsts.empty() && firsts.size() <= 3;
        for (size_t k = 0; vectored && k < 3; ++k) {
            const char16_t unit = firsts[qMin(k, firsts.size() - 1)];
            wanted[k] = sizeof(Char) == 1 ? _mm_set1_epi8(char(unit)) : _mm_set1_epi16(short(unit));
        }
#endif
    }

    char16_t unitOf(Char c) const
    {
        if (!folds)
            return char16_t(c);
        if (sizeof(Char) == 1 || char16_t(c) < 256)
            return folds[uchar(c)];
        return QChar::toCaseFolded(char32_t(c));
    }

    // Where in [i, count) the next place stands, else count.
    qsizetype next(const Char *data, qsizetype i, qsizetype count) const
    {
        if (firsts.empty())
            return count;
#ifdef FW_SSE2
        if (vectored) {
            constexpr qsizetype Step = 16 / qsizetype(sizeof(Char));
            for (; i + Step <= count; i += Step) {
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
                    const int bit = __builtin_ctz(mask);
                    const qsizetype at = i + bit / qsizetype(sizeof(Char));
                    if (!passesOver(data, at, count))
                        return at;
                    mask &= sizeof(Char) == 1 ? mask - 1 : ~(3u << (bit & ~1));
                }
            }
        }
#endif
        for (; i < count; ++i) {
            if (isIn(char16_t(data[i]), firsts) && !passesOver(data, i, count))
                return i;
        }
        return count;
    }

private:
    bool passesOver(const Char *data, qsizetype at, qsizetype count) const
    {
        if (second < 0 || at + 1 >= count)
            return false;
        const char16_t after = unitOf(data[at + 1]);
        return after != char16_t(second) && after != first;
    }

    const std::vector<char16_t> &firsts;
    const char16_t *folds;
    char16_t first;
    int second; // -1 for a needle of one character
#ifdef FW_SSE2
    bool vectored = false;
    __m128i wanted[3];
#endif
};

// Where in [0, end) the last character stands that a match read backwards may begin with, else
// -1.
template<typename Char>
qsizetype previousFirst(const Char *data, qsizetype end, const Way &way)
{
    const std::vector<char16_t> &firsts = firstsFor<Char>(way);
    if (firsts.empty())
        return -1;
    qsizetype i = end - 1;
    if (firsts.size() == 1) {
        const Char wanted = Char(firsts.front());
        while (i >= 0 && data[i] != wanted)
            --i;
        return i;
    }
    while (i >= 0 && !isIn(char16_t(data[i]), firsts))
        --i;
    return i;
}

// One character through the matcher: the partial match goes on with it, or falls back to the
// longest part of itself that the character goes on with.
inline int stepped(int state, char16_t c, const Way &way)
{
    while (state > 0 && way.units[size_t(state)] != c)
        state = way.fallback[size_t(state)];
    return way.units[size_t(state)] == c ? state + 1 : state;
}

// Feeds the characters forwards through the matcher; state is how much of the needle the
// characters fed before match, and carries over from one call to the next. For each match,
// found(index just past it) says whether to go on; after a match the next one is looked for
// after it. Gives the index it stopped at.
template<typename Char, typename Found>
qsizetype feedForward(const Char *data, qsizetype count, const Pattern &pattern, int &state,
                      Found &&found)
{
    const Way &way = pattern.forward;
    const int size = int(way.units.size());
    const FirstUnits<Char> firsts(way, pattern.folded ? latin1Folds().data() : nullptr);
    qsizetype i = 0;
    while (i < count) {
        if (state == 0) {
            i = firsts.next(data, i, count);
            if (i == count)
                break;
        }
        state = stepped(state, firsts.unitOf(data[i]), way);
        ++i;
        if (state == size) {
            state = 0;
            if (!found(i))
                return i;
        }
    }
    return count;
}

// The same backwards, from data[count - 1] down to data[0]; found(index of the match's first
// character). Gives the index it stopped at: the first character fed.
template<typename Char, typename Found>
qsizetype feedBackward(const Char *data, qsizetype count, const Pattern &pattern, int &state,
                       Found &&found)
{
    const Way &way = pattern.backward;
    const int size = int(way.units.size());
    qsizetype i = count; // data[i - 1] is read next
    while (i > 0) {
        if (state == 0) {
            i = previousFirst(data, i, way) + 1;
            if (i == 0)
                break;
        }
        state = stepped(state, unitOf(data[i - 1], pattern.folded), way);
        --i;
        if (state == size) {
            state = 0;
            if (!found(i))
                return i;
        }
    }
    return 0;
}

// Feeds text[position, end) forwards, as it is stored; found(start) for each match says whether
// to go on. Leaves position after the last character fed.
template<typename Found>
void scanForward(const PaneText &text, const Pattern &pattern, qsizetype &position, qsizetype end,
                 int &state, Found found)
{
    end = qMin(end, text.length());
    if (position >= end)
        return;
    const qsizetype size = pattern.size();
    text.visitStorage(
        position, end - position, [&](qsizetype at, const auto *data, qsizetype count) {
            bool goOn = true;
            const qsizetype used = feedForward(data, count, pattern, state, [&](qsizetype past) {
                goOn = found(at + past - size);
                return goOn;
            });
            position = at + used;
            return goOn;
        });
}

// Feeds text[end, position) backwards; found(start) for each match says whether to go on.
// Leaves position at the first character fed.
template<typename Found>
void scanBackward(const PaneText &text, const Pattern &pattern, qsizetype &position, qsizetype end,
                  int &state, Found found)
{
    struct Run
    {
        qsizetype at;
        const void *data;
        qsizetype count;
        bool wide;
    };
    position = qMin(position, text.length());
    std::vector<Run> runs;
    while (position > end) {
        const qsizetype block = qMax(end, position - BackwardBlock);
        runs.clear();
        text.visitStorage(block, position - block,
                          [&](qsizetype at, const auto *data, qsizetype count) {
                              runs.push_back({at, data, count, sizeof(*data) == 2});
                              return true;
                          });
        if (runs.empty())
            return;
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            bool goOn = true;
            const auto feed = [&](const auto *data) {
                return feedBackward(data, run->count, pattern, state, [&](qsizetype first) {
                    goOn = found(run->at + first);
                    return goOn;
                });
            };
            position = run->at
                       + (run->wide ? feed(static_cast<const char16_t *>(run->data))
                                    : feed(static_cast<const uchar *>(run->data)));
            if (!goOn)
                return;
        }
    }
}

} // namespace

void PaneFinder::setText(const PaneText *text)
{
    searchedText = text;
    if (search.running)
        startFind(search.from, search.direction);
    if (!countFinished)
        restartCount(-1);
}

void PaneFinder::setNeedle(const QString &needle, Qt::CaseSensitivity sensitivity)
{
    soughtText = needle.left(LongestNeedle);
    caseSensitivity = sensitivity;
    pattern = {};
    pattern.folded = sensitivity == Qt::CaseInsensitive;
    if (!soughtText.isEmpty()) {
        std::vector<char16_t> units;
        for (const QChar c : std::as_const(soughtText))
            units.push_back(pattern.folded ? folded(c.unicode()) : c.unicode());
        pattern.forward = wayOf(units, pattern.folded);
        std::reverse(units.begin(), units.end());
        pattern.backward = wayOf(std::move(units), pattern.folded);
    }
    search = {};
    countFinished = soughtText.isEmpty();
    matchesCounted = 0;
    currentOrdinal = 0;
}

// The first leg reads from the place the search starts to the end of the text (forwards) or its
// start (backwards); the second goes round and reads up to where a match would reach the start
// place.
void PaneFinder::beginLeg(Find &find, bool wrapped) const
{
    const qsizetype length = searchedText->length();
    const qsizetype size = pattern.size();
    find.wrapped = wrapped;
    find.state = 0;
    if (find.direction == Direction::Forward) {
        find.position = wrapped ? 0 : find.from;
        find.end = wrapped ? qMin(length, find.from + size - 1) : 0;
    } else {
        find.position = wrapped ? length : find.from;
        find.end = wrapped ? qMax(qsizetype(0), find.from - size + 1) : 0;
    }
}

PaneFinder::Find PaneFinder::begin(qsizetype from, Direction direction) const
{
    Find find;
    if (soughtText.isEmpty() || !searchedText)
        return find;
    find.running = true;
    find.direction = direction;
    find.from = qBound(qsizetype(0), from, searchedText->length());
    find.origin = searchedText->origin();
    find.clears = searchedText->clearCount();
    beginLeg(find, false);
    return find;
}

void PaneFinder::startFind(qsizetype from, Direction direction)
{
    search = begin(from, direction);
}

// Between slices the text may have changed: a cleared text starts the search again; when the
// front was dropped, the places move with the text, and the characters of a partial match are
// read again.
void PaneFinder::followText(Find &find) const
{
    if (searchedText->clearCount() != find.clears) {
        find.clears = searchedText->clearCount();
        find.origin = searchedText->origin();
        find.from = qMin(find.from, searchedText->length());
        beginLeg(find, false);
        return;
    }
    if (!(searchedText->origin() != find.origin))
        return;
    const PaneText::Origin before = find.origin;
    const bool forward = find.direction == Direction::Forward;
    find.position = searchedText->mapPosition(before, forward ? find.position - find.state
                                                              : find.position + find.state);
    find.state = 0;
    find.from = searchedText->mapPosition(before, find.from);
    find.end = searchedText->mapPosition(before, find.end);
    find.origin = searchedText->origin();
}

bool PaneFinder::advance(Find &find, qsizetype characters) const
{
    followText(find);
    const qsizetype size = pattern.size();
    bool found = false;
    const auto take = [&](qsizetype start) {
        find.result = {start, size, find.wrapped};
        found = true;
        return false;
    };
    if (find.direction == Direction::Forward) {
        // The first leg goes on to the end of the text as it is now, text that came meanwhile
        // included.
        const qsizetype end = find.wrapped ? find.end : searchedText->length();
        scanForward(*searchedText, pattern, find.position, qMin(end, find.position + characters),
                    find.state, take);
        if (found)
            return true;
        if (find.position < end)
            return false;
    } else {
        const qsizetype end = find.end;
        scanBackward(*searchedText, pattern, find.position, qMax(end, find.position - characters),
                     find.state, take);
        if (found)
            return true;
        if (find.position > end)
            return false;
    }
    if (find.wrapped)
        return true; // round the whole text: no match
    beginLeg(find, true);
    return false;
}

bool PaneFinder::findSome(qsizetype characters)
{
    if (!search.running)
        return true;
    if (advance(search, characters))
        search.running = false;
    return !search.running;
}

bool PaneFinder::findUntil(const QDeadlineTimer &deadline)
{
    while (!findSome(SliceStep)) {
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

PaneFinder::Match PaneFinder::findAtOnce(qsizetype from, Direction direction) const
{
    Find find = begin(from, direction);
    while (find.running && !advance(find, WholeStep)) {}
    return find.result;
}

PaneFinder::Match PaneFinder::findForward(qsizetype from) const
{
    return findAtOnce(from, Direction::Forward);
}

PaneFinder::Match PaneFinder::findBackward(qsizetype before) const
{
    return findAtOnce(before, Direction::Backward);
}

std::vector<qsizetype> PaneFinder::matchesIn(qsizetype from, qsizetype to) const
{
    std::vector<qsizetype> matches;
    if (soughtText.isEmpty() || !searchedText)
        return matches;
    qsizetype position = qMax(qsizetype(0), from);
    int state = 0;
    scanForward(*searchedText, pattern, position, to + pattern.size() - 1, state,
                [&](qsizetype start) {
                    if (start >= to)
                        return false;
                    matches.push_back(start);
                    return true;
                });
    return matches;
}

void PaneFinder::restartCount(qsizetype current)
{
    countPosition = 0;
    countState = 0;
    matchesCounted = 0;
    currentMatch = current;
    currentOrdinal = 0;
    countFinished = soughtText.isEmpty() || !searchedText;
    if (searchedText) {
        countOrigin = searchedText->origin();
        countClears = searchedText->clearCount();
    }
}

bool PaneFinder::countSome(qsizetype characters)
{
    if (countFinished)
        return true;
    // The text before the count has gone: the count starts again, the match it places where
    // the text took it, or nowhere once the text was cleared.
    if (searchedText->clearCount() != countClears) {
        restartCount(-1);
    } else if (searchedText->origin() != countOrigin) {
        const qsizetype current =
            currentMatch < 0 ? -1 : searchedText->mapPosition(countOrigin, currentMatch);
        restartCount(current);
    }
    scanForward(*searchedText, pattern, countPosition, countPosition + characters, countState,
                [&](qsizetype found) {
                    // A match found going backwards may overlap the ones counted going
                    // forwards: it counts as the one it overlaps.
                    if (currentMatch >= 0 && currentOrdinal == 0 && found > currentMatch
                        && matchesCounted > 0)
                        currentOrdinal = matchesCounted;
                    ++matchesCounted;
                    if (found == currentMatch)
                        currentOrdinal = matchesCounted;
                    return true;
                });
    countFinished = countPosition >= searchedText->length();
    if (countFinished && currentMatch >= 0 && currentOrdinal == 0 && matchesCounted > 0)
        currentOrdinal = matchesCounted;
    return countFinished;
}

bool PaneFinder::countUntil(const QDeadlineTimer &deadline)
{
    while (!countSome(SliceStep)) {
        if (deadline.hasExpired())
            return false;
    }
    return true;
}
