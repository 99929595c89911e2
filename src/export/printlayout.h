#pragma once

#include <QString>

#include <functional>

// The rules that lay out a printed output pane, apart from any printer.
namespace PrintLayout {

// The first page takes this many body lines; every later page takes one more, because its
// line count starts from zero after the page break.
constexpr int LinesBeforeBreak = 68;

// Labels longer than this are cut to their first LabelKeep characters and "....".
constexpr int LabelLimit = 90;
constexpr int LabelKeep = 85;

// The label over every page: the host alone, or the host and the user.
QString pageLabel(const QString &hostText, const QString &userText);

// The label as the header shows it: unchanged up to LabelLimit characters, cut beyond.
QString shortenedLabel(const QString &label);

// The header line of a page before its alignment blanks.
QString headerText(const QString &label, int page);

using TextWidth = std::function<double(const QString &)>;

// Puts blanks in front of `header` until it reaches the right-hand bound that the page's
// width and half its unprintable width give: textWidth(header) + margin >= width - 4 * margin.
QString rightAligned(const QString &header, const TextWidth &textWidth,
                     double width, double margin);

// Cuts the pane text into printed lines. Each CR ends a line and the character after it (the
// LF of a CR LF) is dropped; an LF alone stays inside its line. The text after the last CR is
// the final line, printed even when empty.
class BodyLines
{
public:
    explicit BodyLines(const QString &text);

    // True while lines ended by a CR are left; the final line comes after them.
    bool hasEndedLine() const;
    QString takeEndedLine();
    QString finalLine() const;

private:
    QString m_text;
    qsizetype m_start = 0;
    qsizetype m_cr = -1;
};

// Counts body lines onto pages: tells for each line whether it opens a new page.
class Pager
{
public:
    bool nextLineOpensPage();

private:
    int m_count = 0;
};

} // namespace PrintLayout
