#pragma once

#include <QString>

#include <vector>

class PaneText;

// Finds a text in the pane's text, forwards and backwards, wrapping at the ends, and counts its
// matches a slice at a time so that a count over a pane of any size never holds the window.
// Matches do not overlap: the next one is looked for after the end of the last. Each search reads
// the text as it is when it is made, so a search while an answer streams in sees the new text;
// positions are the text's current ones, and a count notices text dropped from the front.
class PaneFinder
{
public:
    // The longest text looked for, in characters: the find bar takes no more.
    static constexpr qsizetype LongestNeedle = 1000;

    explicit PaneFinder(const PaneText &text);
    // Finds in another text from now on (the pane shows another); a count starts again.
    void setText(const PaneText &text);

    void setNeedle(const QString &needle, Qt::CaseSensitivity sensitivity);
    QString needle() const { return m_needle; }
    Qt::CaseSensitivity sensitivity() const { return m_sensitivity; }

    struct Match
    {
        qsizetype start = -1;
        qsizetype length = 0;
        bool wrapped = false; // found only after going round the end
        bool isValid() const { return start >= 0; }
    };
    // The first match that starts at or after from, else the first of the text.
    Match findForward(qsizetype from) const;
    // The last match that ends at or before before, else the last of the text.
    Match findBackward(qsizetype before) const;
    // The matches that start in [from, to), in order; for the lines in sight.
    std::vector<qsizetype> matchesIn(qsizetype from, qsizetype to) const;

    // Counting: restart, then count slices until done. ordinal() is the place of the match that
    // starts at current among all, from 1, or 0 while the count has not passed it.
    void restartCount(qsizetype current);
    bool countSome(qsizetype characters); // true when the count has reached the end
    bool countDone() const { return m_countDone; }
    qsizetype counted() const { return m_counted; }
    qsizetype ordinal() const { return m_ordinal; }

    // The needle as it is compared: each character folded when the case does not matter, and
    // the characters a match may begin with.
    struct Pattern
    {
        std::vector<char16_t> units;
        std::vector<char16_t> firstUnits;
        bool folded = false;
    };

private:
    qsizetype firstIn(qsizetype from, qsizetype to) const;
    qsizetype lastIn(qsizetype from, qsizetype to) const;

    const PaneText *m_text;
    QString m_needle;
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
    Pattern m_pattern;

    qsizetype m_countPosition = 0; // where the count goes on
    qsizetype m_counted = 0;
    qsizetype m_current = -1;
    qsizetype m_ordinal = 0;
    bool m_countDone = true;
    qint64 m_countOrigin = 0;
};
