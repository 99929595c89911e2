#pragma once

#include "panetext.h"

#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <vector>

// Finds a text in the pane's text, forwards and backwards, wrapping at the ends, and counts its
// matches. Matches do not overlap: the next one is looked for after the end of the last.
//
// The text may be hundreds of megabytes from a hostile server, so every search is linear in the
// text whatever the needle (Knuth-Morris-Pratt, over the needle and the text folded when the case
// does not matter), and both a search and a count go a slice at a time: each slice reads at
// most the characters it is given, and the state of the match under way carries over to the
// next slice, as it carries over from one stretch of storage to the next. A search or count
// reads the text as it is at each slice, so text that arrives meanwhile is searched as it comes;
// text dropped from the front is followed, a count starting again, and a cleared text starts
// both again.
class PaneFinder
{
public:
    // The longest text looked for, in characters: the find bar takes no more.
    static constexpr qsizetype LongestNeedle = 1000;

    PaneFinder() = default;
    explicit PaneFinder(const PaneText &text) : searchedText(&text) {}
    // The text searched from now on; a search or count under way starts again on it.
    void setText(const PaneText *text);
    const PaneText *text() const { return searchedText; }

    void setNeedle(const QString &needle, Qt::CaseSensitivity sensitivity);
    QString needle() const { return soughtText; }
    Qt::CaseSensitivity sensitivity() const { return caseSensitivity; }

    struct Match
    {
        qsizetype start = -1;
        qsizetype length = 0;
        bool wrapped = false; // found only after going round the end
        bool isValid() const { return start >= 0; }
    };
    enum class Direction { Forward, Backward };

    // A search a slice at a time. Forward: the first match that starts at or after from, else
    // the first of the text. Backward: the last match that ends at or before from, else the last
    // of the text. Setting the needle ends it.
    void startFind(qsizetype from, Direction direction);
    bool findSome(qsizetype characters); // true once the search has its answer
    // Steps of SliceStep characters until the search has its answer or the deadline has passed:
    // one slice of the window's time.
    bool findUntil(const QDeadlineTimer &deadline);
    bool isFinding() const { return search.running; }
    Match foundMatch() const { return search.result; }

    // The same searches at once, for a text of a size that allows it.
    Match findForward(qsizetype from) const;
    Match findBackward(qsizetype before) const;
    // The matches that start in [from, to), in order; for the lines in sight.
    std::vector<qsizetype> matchesIn(qsizetype from, qsizetype to) const;

    // Counting: restart, then count slices until done. ordinal() is the place of the match that
    // starts at current among all, from 1, or 0 while the count has not passed it.
    void restartCount(qsizetype current);
    bool countSome(qsizetype characters); // true when the count has reached the end
    bool countUntil(const QDeadlineTimer &deadline);
    // A step reads this many characters: a fraction of a millisecond, however the needle and
    // the text are made.
    static constexpr qsizetype SliceStep = 64 * 1024;
    // What one slice of the window's time may take for searching and counting: the window goes
    // on with its events between slices.
    static constexpr std::chrono::milliseconds SliceTime {5};
    bool countDone() const { return countFinished; }
    qsizetype counted() const { return matchesCounted; }
    qsizetype ordinal() const { return currentOrdinal; }

    // The needle as it is compared: each character folded when the case does not matter, and
    // read forwards and backwards, each with its table of how far a partial match falls back
    // when the next character does not go on with it.
    struct Pattern
    {
        struct Way
        {
            std::vector<char16_t> units;
            std::vector<int> fallback; // for k characters matched: the longest border of them
            // The characters a match may begin with, read this way: all of them, and those that
            // Latin-1 storage can hold.
            std::vector<char16_t> firstUnits;
            std::vector<char16_t> narrowFirstUnits;
        };
        Way forward;
        Way backward;
        bool folded = false;
        qsizetype size() const { return qsizetype(forward.units.size()); }
    };

private:
    // One search under way: its leg (the part of the text up to the end, then the part it went
    // round to), where it reads next and how much of the needle the characters before that
    // match.
    struct Find
    {
        bool running = false;
        Direction direction = Direction::Forward;
        qsizetype from = 0;
        qsizetype position = 0;
        qsizetype end = 0; // of the second leg
        int state = 0;
        bool wrapped = false;
        Match result;
        PaneText::Origin origin;
        quint64 clears = 0;
    };
    Find begin(qsizetype from, Direction direction) const;
    void beginLeg(Find &find, bool wrapped) const;
    Match findAtOnce(qsizetype from, Direction direction) const;
    bool advance(Find &find, qsizetype characters) const;
    void followText(Find &find) const;

    const PaneText *searchedText = nullptr;
    QString soughtText;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;
    Pattern pattern;
    Find search;

    qsizetype countPosition = 0; // where the count goes on
    int countState = 0;
    qsizetype matchesCounted = 0;
    qsizetype currentMatch = -1;
    qsizetype currentOrdinal = 0;
    bool countFinished = true;
    PaneText::Origin countOrigin;
    quint64 countClears = 0;
};
