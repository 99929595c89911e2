#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The rules that lay out a printed output pane, apart from any printer.
namespace PrintLayout {

// The first page takes this many body rows; every later page takes one more, because its
// row count starts from zero after the page break. Paper too short for them takes fewer.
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
QString rightAligned(const QString &header, const TextWidth &textWidth, double width,
                     double margin);

// Cuts the pane text into lines where the output pane ends its lines: at CR LF, at an LF alone
// and at a CR alone. The text after the last line end is the final line, printed even when
// empty, as the pane shows an empty last line after a final line end.
class BodyLines
{
public:
    explicit BodyLines(const QString &paneText);

    // True while lines with a line end are left; the final line comes after them.
    bool hasEndedLine() const;
    QString takeEndedLine();
    QString finalLine() const;

private:
    QString text;
    qsizetype start = 0;
    qsizetype end = -1; // the next line end, -1 when none is left
};

// Cuts a line, tabs already expanded, into the rows that fit `width`: each row is the longest
// start of what is left that fits, shortened to end after its last blank when it has one, so
// that words stay whole where they can. No character is lost and none is split from its
// combining marks or from the other half of its pair. A line that fits is one row.
QStringList wrappedRows(const QString &line, const TextWidth &textWidth, double width);

// Counts body rows onto pages: 68 on the first page and 69 on each later one, because the count
// starts from zero after a page break, or fewer where the paper holds fewer.
class Pager
{
public:
    // Whether the next row opens a new page; `fits` tells whether it fits on the current one.
    bool nextRowOpensPage(bool fits);
    // The rows of the final line come on top of the count and open a page only when they do not
    // fit.
    bool finalRowOpensPage(bool fits);

private:
    int rowsCounted = 0;
    bool rowsOnPage = false;
};

} // namespace PrintLayout
