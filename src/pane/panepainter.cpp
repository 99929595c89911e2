/*
 * Paints rows in two stages: a walk over the characters turns text positions into columns, then
 * the layers are painted by column. The layers go down in a fixed order: style backgrounds, find
 * matches, characters, link underline and selection, so a later one covers an earlier one. Columns
 * are cells of equal width counted from the row's start, and xOf turns them into pixels with the
 * margin and the horizontal scroll. The constructor fixes the range of columns in sight, so a
 * painter serves one scroll position and view width.
 */
#include "panepainter.h"

#include "panecolours.h"
#include "panefinder.h"
#include "panetext.h"
#include "platform/panefontsize.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

#include <vector>

const QColor PanePainter::FoundBackground(0, 100, 0);

PanePainter::PanePainter(QPainter &target, const PaneLayout &paneLayout, const QFont &paneFont,
                         int viewWidth, int scrollX, const QColor &highlight,
                         const QColor &highlightedText)
    : painter(target), layout(paneLayout), text(paneLayout.text()), font(paneFont),
      boldFont(paneFont), xOffset(scrollX), selectionBackground(highlight),
      selectionForeground(highlightedText)
{
    const int charWidth = layout.metrics().charWidth;
    boldFont.setBold(true);
    // The end is exclusive, and the 2 extra columns make up for both divisions rounding down. With
    // charWidth 8, xOffset 20 past the margin and viewWidth 100, the first column is 2 and the end
    // is 2 + 12 + 2 = 16. Column 2 starts 4 pixels left of the view and is still drawn in part.
    firstColumnInSight = qMax(0, (xOffset - PaneLayout::Margin) / charWidth);
    endColumnInSight = firstColumnInSight + viewWidth / charWidth + 2;
    painter.setFont(font);
}

QFont PanePainter::designedFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(DesignedPanePoints);
    font.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the font the system really found, which may differ from the one asked
    // for by name.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(DesignedPanePoints);
    }
    return font;
}

PaneLayout::Place PanePainter::drawRows(PaneLayout::Place top, int rows,
                                        const PaneOverlays &overlays)
{
    PaneLayout::Place place = top;
    for (int drawn = 0;;) {
        drawRow(layout.row(place), drawn * layout.metrics().lineHeight, overlays);
        const PaneLayout::Place next = layout.moved(place, 1);
        // The count is tested after drawing, so rows must be at least 1. A place that does not
        // move on is the text's last row.
        if (++drawn == rows || next == place)
            return place;
        place = next;
    }
}

int PanePainter::xOf(qsizetype column) const
{
    return int(PaneLayout::Margin + column * layout.metrics().charWidth - xOffset);
}

void PanePainter::drawRow(const PaneLayout::Row &row, int top, const PaneOverlays &overlays)
{
    const PaneLayout::Metrics &metrics = layout.metrics();
    const qsizetype firstColumn = firstColumnInSight;
    const qsizetype endColumn = endColumnInSight;
    const qsizetype start = row.start;
    const qsizetype length = row.length;
    const qsizetype selectionBegin = overlays.selectionStart;
    const qsizetype selectionEnd = overlays.selectionEnd;
    const FoundLink &link = overlays.link;
    const auto cellsWide = [&metrics](qsizetype from, qsizetype to) {
        return int(to - from) * metrics.charWidth;
    };

    // Lay out only the columns in sight, tabs expanded to spaces.
    QString cells;
    // A tab's width depends on the column it starts in, so the walk begins at the row's first
    // character even when the view is scrolled right, and stops at endColumn.
    qsizetype column = 0;
    qsizetype position = start;
    qsizetype selectedFrom = -1;
    qsizetype selectedTo = -1;
    // A link that wraps is one link, underlined on each of its rows.
    const bool linked = link.isValid() && link.start <= start + length && link.end() > start;
    qsizetype linkFrom = link.start < start ? 0 : -1;
    qsizetype linkTo = -1;
    // The column of each character in sight, for the matches of the find bar.
    qsizetype visibleFrom = -1;
    // Indexed by position minus visibleFrom, one entry for each character, however many cells it
    // fills.
    std::vector<qsizetype> visibleColumns;
    text.visitRange(start, length, [&](const QChar *chars, qsizetype count) {
        for (qsizetype i = 0; i < count && column < endColumn; ++i, ++position) {
            if (position == selectionBegin)
                selectedFrom = column;
            if (position == selectionEnd)
                selectedTo = column;
            if (linked && position == link.start)
                linkFrom = column;
            if (linked && position == link.end())
                linkTo = column;
            const qsizetype next = PaneLayout::advance(chars[i], column);
            // A character counts as in sight when its last cell is. If a tab runs from column 5 to
            // 8 and firstColumn is 6, it gets the entry 6 and adds two blanks. This way the first
            // cell in cells always stands for firstColumn, which the mid calls below rely on.
            if (next > firstColumn) {
                if (visibleFrom < 0)
                    visibleFrom = position;
                visibleColumns.push_back(qMax(column, firstColumn));
            }
            for (qsizetype c = qMax(column, firstColumn); c < next && c < endColumn; ++c)
                cells += chars[i] == u'\t' ? QChar(u' ') : chars[i];
            column = next;
        }
        return column < endColumn;
    });
    // The walk tests a boundary only in front of a character, so a selection that starts or ends
    // right after the row's last character is caught here. A walk cut short at endColumn does not
    // get this far in position.
    if (position == start + length) {
        if (position == selectionBegin)
            selectedFrom = column;
        if (position == selectionEnd)
            selectedTo = column;
        if (linked && link.end() >= position)
            linkTo = column;
    }
    // Take a row of 5 plain characters starting at 10, with a selection from 12 to 20. It starts
    // at column 2 and goes past the row's end at 15, so it ends at column 6 if the line ends here,
    // or at 5 if the line wraps.
    const bool selectedPastRow = selectionBegin <= start + length && selectionEnd > start + length;
    if (selectionBegin < start)
        selectedFrom = 0;
    if (selectedPastRow && (row.lastOfLine || position == start + length))
        selectedTo = row.lastOfLine ? column + 1 // shows that the line end is part of it
                                    : column;
    else if (selectedTo < 0 && selectionEnd > start)
        selectedTo = endColumn; // ends beyond what is in sight

    const int baseline = top + metrics.ascent;
    // Positions before the first visible character give that character's column, and positions
    // past the last one give the column where the walk stopped. Matches and styles that stick out
    // of sight are cut to it this way. It needs a visibleFrom of 0 or more, which both users
    // check.
    const auto columnAt = [&](qsizetype at) {
        return at - visibleFrom < qsizetype(visibleColumns.size())
                   ? visibleColumns[size_t(qMax(qsizetype(0), at - visibleFrom))]
                   : column;
    };
    // The stretches of one style in sight, as columns; none while the text is all plain.
    struct StyledColumns
    {
        qsizetype from;
        qsizetype to;
        TextStyle style;
    };
    std::vector<StyledColumns> styled;
    if (visibleFrom >= 0 && overlays.colours) {
        text.visitStyles(visibleFrom, position - visibleFrom,
                         [&](qsizetype at, qsizetype count, const TextStyle &style) {
                             const qsizetype to = qMin(columnAt(at + count), endColumn);
                             styled.push_back({columnAt(at), to, style});
                         });
        // All backgrounds are filled before any text is drawn, so no piece's ground can cut into a
        // neighbour's glyphs.
        for (const StyledColumns &piece : styled) {
            if (piece.style.background != TextStyle::NoColour && piece.to > piece.from)
                painter.fillRect(QRect(xOf(piece.from), top, cellsWide(piece.from, piece.to),
                                       metrics.lineHeight),
                                 PaneColours::shownBackground(piece.style));
        }
    }
    if (visibleFrom >= 0 && overlays.matches && !overlays.matches->needle().isEmpty()) {
        // Only the matches that show: those that start in sight or reach into it.
        const qsizetype size = overlays.matches->needle().size();
        // A match of 4 characters can start up to 3 before the first visible one and still reach
        // it: with visibleFrom 100 the search starts at 97. The line's start limits this, not the
        // row's, so a match that wrapped from the row above is found too.
        for (const qsizetype match : overlays.matches->matchesIn(
                 qMax(text.lineStart(row.line), visibleFrom - size + 1), position)) {
            const qsizetype from = columnAt(match);
            const qsizetype to = qMin(columnAt(match + size), endColumn);
            if (to > from)
                painter.fillRect(QRect(xOf(from), top, cellsWide(from, to), metrics.lineHeight),
                                 FoundBackground);
        }
    }
    if (styled.empty()) {
        painter.setPen(PaneColours::Foreground);
        painter.drawText(xOf(firstColumn), baseline, cells);
    } else {
        for (const StyledColumns &piece : styled) {
            if (piece.to <= piece.from)
                continue;
            painter.setPen(PaneColours::shownForeground(piece.style));
            painter.setFont(piece.style.bold ? boldFont : font);
            // Each piece is placed by its own column, so a bold font with other advances cannot
            // shift the pieces after it.
            painter.drawText(xOf(piece.from), baseline,
                             cells.mid(piece.from - firstColumn, piece.to - piece.from));
        }
        // Plain rows and the selected text below draw without setting a font, so the normal one
        // has to be back.
        painter.setFont(font);
    }
    if (linked && linkFrom < endColumn && (linkFrom >= 0 || linkTo >= 0)) {
        const qsizetype from = qMax(linkFrom, firstColumn);
        const qsizetype to = linkTo < 0 ? endColumn : qMin(linkTo, endColumn);
        // Half the descent below the baseline, but never below the row's last pixel line. With top
        // 0, ascent 12, descent 6 and lineHeight 18 it lies at 12 + 1 + 3 = 16, within the limit
        // of 17.
        const int underline =
            qMin(top + metrics.lineHeight - 1, baseline + 1 + metrics.descent / 2);
        if (to > from)
            painter.fillRect(QRect(xOf(from), underline, cellsWide(from, to), 1),
                             PaneColours::Foreground);
    }

    if (selectedFrom >= 0 && selectedTo > selectedFrom && selectionEnd > selectionBegin) {
        const qsizetype from = qMax(selectedFrom, firstColumn);
        const qsizetype to = qMin(selectedTo, endColumn);
        if (to > from) {
            // This covers what was painted before, so the characters are drawn once more on top,
            // in the normal font even where they were bold. The extra column for a line end has no
            // cell, and mid simply returns fewer characters.
            painter.fillRect(QRect(xOf(from), top, cellsWide(from, to), metrics.lineHeight),
                             selectionBackground);
            painter.setPen(selectionForeground);
            painter.drawText(xOf(from), baseline, cells.mid(from - firstColumn, to - from));
        }
    }
}

void PanePainter::drawCaret(PaneLayout::Place top, PaneLayout::Place last, PaneLayout::Place caret,
                            qsizetype column)
{
    // The row is counted from top, so top must be the place the rows were drawn from.
    if (caret < top || last < caret)
        return;
    const int lineHeight = layout.metrics().lineHeight;
    painter.fillRect(
        QRect(xOf(column), int(layout.rowsFrom(top, caret)) * lineHeight, 2, lineHeight),
        PaneColours::Foreground);
}
