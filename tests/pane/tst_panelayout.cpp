#include "pane/panelayout.h"
#include "pane/panetext.h"

#include <QTest>

namespace {

// The rows of a line as their texts.
QStringList rowTexts(const PaneLayout &layout, qsizetype line)
{
    QStringList rows;
    for (qsizetype index = 0; index < layout.rowCount(line); ++index) {
        const PaneLayout::Row row = layout.row({line, index});
        rows << layout.text().substring(row.start, row.length);
    }
    return rows;
}

// The rows of a line hold it whole and in order, each row knows its place, and every position
// is found in the row that holds it (on a long line, the first and the last of each row): what
// painting, the caret and the scroll bar all rely on.
void verifyRowsOfLine(const PaneLayout &layout, qsizetype line)
{
    const bool everyPosition = layout.text().lineLength(line) < 5000;
    const PaneText &text = layout.text();
    qsizetype start = text.lineStart(line);
    const qsizetype rows = layout.rowCount(line);
    for (qsizetype index = 0; index < rows; ++index) {
        const PaneLayout::Row row = layout.row({line, index});
        QCOMPARE(row.start, start);
        QCOMPARE(row.index, index);
        QCOMPARE(row.lastOfLine, index == rows - 1);
        QVERIFY2(row.length > 0 || rows == 1, qPrintable(QString::number(index)));
        for (qsizetype position = row.start; position < row.end(); ++position) {
            if (everyPosition || position == row.start || position == row.end() - 1)
                QCOMPARE(layout.placeOf(position), (PaneLayout::Place {line, index}));
        }
        if (!row.lastOfLine)
            QCOMPARE(layout.placeOf(row.end(), true), (PaneLayout::Place {line, index}));
        start = row.end();
    }
    QCOMPARE(start, text.lineStart(line) + text.lineLength(line));
}

// A line of words of many lengths, some joined by tabs: every way a row can end.
QString wordyLine(qsizetype length)
{
    QString line;
    for (int word = 0; line.size() < length; ++word) {
        line += QString((word * 7) % 23 + 1, QChar(u'a' + word % 26));
        line += word % 11 == 0 ? u'\t' : u' ';
    }
    line.truncate(length);
    return line;
}

} // namespace

class TestPaneLayout : public QObject
{
    Q_OBJECT

private slots:
    void rowsBreakAfterALateBlankElseAtTheWidth_data();
    void rowsBreakAfterALateBlankElseAtTheWidth();
    void longLineIsWrappedFromItsCheckpoints();
    void lineThatGrowsWrapsOn();
    void lineCutAtTheFrontKeepsItsLaterRows();
    void hitTestingFollowsTheRows_data();
    void hitTestingFollowsTheRows();
    void movingCountsRowsAcrossLines();
    void scrollValuesCountLinesInFractions();
};

void TestPaneLayout::rowsBreakAfterALateBlankElseAtTheWidth_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("rows");

    const QString a25(25, u'a');
    QTest::newRow("fits") << 10 << "0123456789" << QStringList {"0123456789"};
    QTest::newRow("no-blank-breaks-at-width")
        << 10 << "abcdefghijklmno" << QStringList {"abcdefghij", "klmno"};
    QTest::newRow("blank-within-reach")
        << 30 << a25 + " bbbbbbbbbb" << QStringList {a25 + " ", "bbbbbbbbbb"};
    QTest::newRow("blank-too-early")
        << 30 << "aaaaa " + QString(40, u'b')
        << QStringList {"aaaaa " + QString(24, u'b'), QString(16, u'b')};
    QTest::newRow("last-blank-wins")
        << 30 << QString(12, u'a') + " bbbbb " + QString(20, u'c')
        << QStringList {QString(12, u'a') + " bbbbb ", QString(20, u'c')};
    QTest::newRow("blank-past-width-stays-up")
        << 10 << "0123456789 abc" << QStringList {"0123456789 ", "abc"};
    QTest::newRow("tab-is-a-blank-of-its-columns")
        << 10 << "ab\tcdefgh" << QStringList {"ab\t", "cdefgh"};
    QTest::newRow("tab-from-the-row-start")
        << 10 << "abcdefghijk\tz" << QStringList {"abcdefghij", "k\tz"};
    QTest::newRow("tab-wider-than-the-row") << 4 << "ab\tcd" << QStringList {"ab\t", "cd"};
    QTest::newRow("one-column") << 1 << "a b" << QStringList {"a ", "b"};
    QTest::newRow("blanks-only") << 4 << "          " << QStringList {"     ", "     "};
    QTest::newRow("empty") << 10 << "" << QStringList {""};
    QTest::newRow("unwrapped") << 0 << "0123456789 abc" << QStringList {"0123456789 abc"};
}

void TestPaneLayout::rowsBreakAfterALateBlankElseAtTheWidth()
{
    QFETCH(int, columns);
    QFETCH(QString, line);
    QFETCH(QStringList, rows);
    PaneText text;
    text.appendLine(QStringLiteral("before"));
    text.appendLine(line);
    PaneLayout layout(text);
    layout.setWrapColumns(columns);
    QCOMPARE(rowTexts(layout, 1), rows);
    verifyRowsOfLine(layout, 1);
    QCOMPARE(rowTexts(layout, 0).join(QString()), QStringLiteral("before"));
}

// Rows deep in a line are found from the checkpoint before them, the same rows as wrapping the
// line from its start gives.
void TestPaneLayout::longLineIsWrappedFromItsCheckpoints()
{
    PaneText text;
    text.append(wordyLine(100000));
    PaneLayout layout(text);
    layout.setWrapColumns(37);
    verifyRowsOfLine(layout, 0);
    const qsizetype rows = layout.rowCount(0);
    QVERIFY(rows > 100000 / 37);

    // Asked for in any order, and by another layout that never saw the rows before them.
    PaneLayout fresh(text);
    fresh.setWrapColumns(37);
    for (const qsizetype index : {rows - 1, qsizetype(0), rows / 2, qsizetype(64), qsizetype(63)}) {
        const PaneLayout::Row row = fresh.row({0, index});
        QCOMPARE(row.start, layout.row({0, index}).start);
        QCOMPARE(fresh.placeOf(row.start), (PaneLayout::Place {0, index}));
    }
}

// An answer that arrives in pieces, without a line end: its rows are those of the whole line.
void TestPaneLayout::lineThatGrowsWrapsOn()
{
    const QString line = wordyLine(20000);
    PaneText text;
    PaneLayout layout(text);
    layout.setWrapColumns(29);
    for (qsizetype from = 0; from < line.size(); from += 997) {
        text.append(QStringView(line).sliced(from, qMin<qsizetype>(997, line.size() - from)));
        layout.rowCount(0); // wrapped as far as it goes now
    }
    PaneText whole;
    whole.append(line);
    PaneLayout reference(whole);
    reference.setWrapColumns(29);
    QCOMPARE(layout.rowCount(0), reference.rowCount(0));
    QCOMPARE(rowTexts(layout, 0), rowTexts(reference, 0));
    verifyRowsOfLine(layout, 0);
}

// When the pane's bound drops the front of one very long line, the rows after the cut stay where
// they stood, so that the line is not wrapped again whole each time.
void TestPaneLayout::lineCutAtTheFrontKeepsItsLaterRows()
{
    PaneText text;
    text.append(wordyLine(PaneText::ChunkSize + 20000));
    PaneLayout layout(text);
    layout.setWrapColumns(41);
    const qsizetype rowsBefore = layout.rowCount(0);
    const PaneLayout::Row lastBefore = layout.row({0, rowsBefore - 1});
    const QString lastText = text.substring(lastBefore.start, lastBefore.length);

    const PaneText::Origin before = text.origin();
    text.setMemoryLimit(PaneText::ChunkSize + PaneText::ChunkSize / 2); // one chunk goes
    QVERIFY(text.droppedLines() > 0);
    const qsizetype line = text.lineCount() - 1; // after the notice
    QCOMPARE(line, 1);
    const qsizetype cut = text.origin().characters - before.characters;
    QVERIFY(cut > 0);

    verifyRowsOfLine(layout, line);
    const PaneLayout::Row last = layout.row({line, layout.rowCount(line) - 1});
    QCOMPARE(text.substring(last.start, last.length), lastText);
    QCOMPARE(last.start + text.origin().characters,
             lastBefore.start + before.characters); // the same characters, not wrapped anew
    QVERIFY(layout.rowCount(line) < rowsBefore);
}

void TestPaneLayout::hitTestingFollowsTheRows_data()
{
    QTest::addColumn<int>("topIndex");
    QTest::addColumn<QPoint>("cell"); // column, row of the view
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("atRowEnd");
    QTest::addColumn<int>("character");

    // Rows: "0123456789" "abcde " "fghij" | "x\ty"
    QTest::newRow("first-row") << 0 << QPoint(3, 0) << 3 << false << 3;
    QTest::newRow("second-row") << 0 << QPoint(2, 1) << 12 << false << 12;
    QTest::newRow("past-a-row-that-breaks") << 0 << QPoint(15, 0) << 10 << true << -1;
    QTest::newRow("past-the-blank-it-breaks-after") << 0 << QPoint(8, 1) << 16 << true << -1;
    QTest::newRow("past-the-line-end") << 0 << QPoint(7, 2) << 21 << false << -1;
    QTest::newRow("next-line-after-tab") << 0 << QPoint(8, 3) << 25 << false << 25;
    QTest::newRow("inside-the-tab") << 0 << QPoint(3, 3) << 24 << false << 24;
    QTest::newRow("scrolled-a-row") << 1 << QPoint(0, 0) << 10 << false << 10;
    QTest::newRow("below-the-last-row") << 0 << QPoint(0, 6) << 23 << false << -1;
}

void TestPaneLayout::hitTestingFollowsTheRows()
{
    QFETCH(int, topIndex);
    QFETCH(QPoint, cell);
    QFETCH(int, position);
    QFETCH(bool, atRowEnd);
    QFETCH(int, character);
    PaneText text;
    text.append(u"0123456789abcde fghij\r\nx\ty");
    PaneLayout layout(text);
    layout.setMetrics({8, 16, 12, 4});
    layout.setWrapColumns(10);
    const PaneLayout::View view {{0, topIndex}, 0};
    // The middle of the cell's left half: the character's own edge is the nearer.
    const QPoint point(PaneLayout::Margin + cell.x() * 8 + 2, cell.y() * 16 + 8);

    const PaneLayout::Hit hit = layout.hitAt(view, point);
    QCOMPARE(hit.position, position);
    QCOMPARE(hit.atRowEnd, atRowEnd);
    QCOMPARE(layout.characterAt(view, point), character);
    if (cell.y() < 4) {
        // The caret at the position stands in the cell that was hit, or where its row ends.
        const QRect rect = layout.characterRect(view, position, atRowEnd);
        QCOMPARE(rect.y(), cell.y() * 16);
        QVERIFY(rect.x() <= point.x());
    }
}

void TestPaneLayout::movingCountsRowsAcrossLines()
{
    PaneText text;
    text.append(u"0123456789abcde fghij\r\n\r\nx");
    PaneLayout layout(text);
    layout.setWrapColumns(10);
    using Place = PaneLayout::Place;
    QCOMPARE(layout.moved({0, 1}, 1), (Place {0, 2}));
    QCOMPARE(layout.moved({0, 1}, 2), (Place {1, 0}));
    QCOMPARE(layout.moved({0, 2}, 2), (Place {2, 0}));
    QCOMPARE(layout.moved({0, 2}, 99), (Place {2, 0}));
    QCOMPARE(layout.moved({2, 0}, -3), (Place {0, 1}));
    QCOMPARE(layout.moved({2, 0}, -99), (Place {0, 0}));
    QCOMPARE(layout.rowsFrom({0, 1}, {2, 0}), 3);
    QCOMPARE(layout.rowsFrom({2, 0}, {0, 1}), -3);
    QCOMPARE(layout.lastTop(2), (Place {1, 0}));
    QCOMPARE(layout.lastTop(9), (Place {0, 0}));
}

// The scroll bar counts lines; a line of n rows takes the steps of one line in n parts, and a
// value found again from its place gives back that place.
void TestPaneLayout::scrollValuesCountLinesInFractions()
{
    PaneText text;
    text.append(u"one\r\n0123456789ab\r\n0123456789012345678901234567890123456789\r\nlast");
    PaneLayout layout(text);
    QCOMPARE(layout.scrollScale(), 1);
    QCOMPARE(layout.scrollValue({2, 0}), 2);
    QCOMPARE(layout.placeAtScrollValue(2), (PaneLayout::Place {2, 0}));

    layout.setWrapColumns(10);
    const int scale = layout.scrollScale();
    QVERIFY(scale >= 4);
    QCOMPARE(layout.rowCount(1), 2);
    QCOMPARE(layout.rowCount(2), 4);
    QCOMPARE(layout.scrollValue({1, 1}), scale + scale / 2);
    QCOMPARE(layout.scrollValue({2, 3}), 2 * scale + 3 * scale / 4);
    for (qsizetype line = 0; line < text.lineCount(); ++line) {
        for (qsizetype index = 0; index < layout.rowCount(line); ++index) {
            const PaneLayout::Place place {line, index};
            QCOMPARE(layout.placeAtScrollValue(layout.scrollValue(place)), place);
        }
    }
    // Every value between lands on a row of its line.
    QCOMPARE(layout.placeAtScrollValue(2 * scale - 1), (PaneLayout::Place {1, 1}));
    QCOMPARE(layout.placeAtScrollValue(3 * scale + scale - 1), (PaneLayout::Place {3, 0}));
}

QTEST_MAIN(TestPaneLayout)
#include "tst_panelayout.moc"
