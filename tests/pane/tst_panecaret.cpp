/*
 * Checks how a caret moves over wrapped text and which word it finds at a position. The tests
 * build a PaneText, lay a PaneLayout over it and a PaneCaret over that, so the three must be
 * declared in this order and the text must outlive the others. moveForKey hands back a move, and
 * the tests apply it themselves with place before they read the caret again. Positions count
 * characters from the start of the text, with CR LF taking two.
 */
#include "pane/panecaret.h"
#include "pane/panelayout.h"
#include "pane/panetext.h"

#include <QTest>

class TestPaneCaret : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row
    // added there, so both names have to change together.
    void keysFollowTheRows_data();
    void keysFollowTheRows();
    void upAndDownKeepTheirColumn();
    void wordAtAPosition_data();
    void wordAtAPosition();
};

void TestPaneCaret::keysFollowTheRows_data()
{
    QTest::addColumn<int>("columns"); // 0: unwrapped
    QTest::addColumn<int>("caret");
    // Where a row breaks, one position is both the end of that row and the start of the next: 10
    // is after "9" when this is true, before "a" when false.
    QTest::addColumn<bool>("atRowEnd");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("targetAtRowEnd");
    QTest::addColumn<QString>("selected"); // with Shift

    // Wrapped at 10 the text shows as "0123456789" "abcde " "fghij" | "short", CR LF between.
    const int end = int(Qt::Key_End);
    // The rows stream these into int columns, and Qt Test insists that a value has its column's
    // type, hence the conversion from the enums.
    const int home = int(Qt::Key_Home);
    const int down = int(Qt::Key_Down);
    const int up = int(Qt::Key_Up);
    const int control = Qt::ControlModifier;
    QTest::newRow("end-of-a-row-that-breaks")
        << 10 << 0 << false << end << 0 << 10 << true << "0123456789";
    QTest::newRow("end-takes-the-blank-it-breaks-after")
        << 10 << 12 << false << end << 0 << 16 << true << "cde ";
    // The last row of a line has no following row to share its end with, so 21, just before CR LF,
    // is expected with false.
    QTest::newRow("end-of-the-last-row") << 10 << 17 << false << end << 0 << 21 << false << "ghij";
    QTest::newRow("home-of-a-row") << 10 << 12 << false << home << 0 << 10 << false << "ab";
    QTest::newRow("home-from-a-row-end")
        << 10 << 10 << true << home << 0 << 0 << false << "0123456789";
    QTest::newRow("down-a-row") << 10 << 3 << false << down << 0 << 13 << false << "3456789abc";
    QTest::newRow("down-to-the-last-row")
        << 10 << 13 << false << down << 0 << 19 << false << "de fgh";
    QTest::newRow("down-to-the-next-line")
        << 10 << 19 << false << down << 0 << 26 << false << "ij\r\nsho";
    QTest::newRow("up-into-a-wrapped-line")
        << 10 << 26 << false << up << 0 << 19 << false << "ij\r\nsho";
    QTest::newRow("down-from-a-row-end-to-a-shorter-row")
        << 10 << 10 << true << down << 0 << 16 << true << "abcde ";
    // Right counts as a step over "a" to 11, not as a change from the row end to the next row's
    // start, which is also 10.
    QTest::newRow("right-from-a-row-end")
        << 10 << 10 << true << int(Qt::Key_Right) << 0 << 11 << false << "a";
    QTest::newRow("left-from-a-row-end")
        << 10 << 10 << true << int(Qt::Key_Left) << 0 << 9 << false << "9";
    QTest::newRow("ctrl-end") << 10 << 3 << false << end << control << 28 << false
                              << "3456789abcde fghij\r\nshort";
    // A page is two rows here: from column 1 of the first row to column 1 of "fghij", 16 + 1 = 17.
    QTest::newRow("page-down-by-rows")
        << 10 << 1 << false << int(Qt::Key_PageDown) << 0 << 17 << false << "123456789abcde f";
    // Unwrapped, the rows are the lines.
    QTest::newRow("unwrapped-end")
        << 0 << 3 << false << end << 0 << 21 << false << "3456789abcde fghij";
    QTest::newRow("unwrapped-down")
        << 0 << 3 << false << down << 0 << 26 << false << "3456789abcde fghij\r\nsho";
}

void TestPaneCaret::keysFollowTheRows()
{
    QFETCH(int, columns);
    QFETCH(int, caret);
    QFETCH(bool, atRowEnd);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, target);
    QFETCH(bool, targetAtRowEnd);
    QFETCH(QString, selected);
    PaneText text;
    text.append(u"0123456789abcde fghij\r\nshort");
    PaneLayout layout(text);
    layout.setWrapColumns(columns);
    PaneCaret model(layout);
    model.place(caret, caret, atRowEnd);

    const auto move = model.moveForKey(key, Qt::KeyboardModifiers(modifiers), 2);
    QVERIFY(move);
    QCOMPARE(move->target, target);
    QCOMPARE(move->atRowEnd, targetAtRowEnd);
    QVERIFY(!move->keepAnchor);
    QCOMPARE(move->scrollRows, key == Qt::Key_PageDown ? 2 : 0);

    const auto extended =
        model.moveForKey(key, Qt::KeyboardModifiers(modifiers) | Qt::ShiftModifier, 2);
    QVERIFY(extended && extended->keepAnchor);
    // The anchor stays at the caret while the position goes to the target, so a move backwards
    // selects as well: Home from 12 gives "ab".
    model.place(caret, extended->target, extended->atRowEnd);
    QCOMPARE(text.substring(model.selectionStart(), model.selectionLength()), selected);
    QCOMPARE(model.position(), target);
    QCOMPARE(model.atRowEnd(), targetAtRowEnd);
}

// Down through rows of different lengths and back up comes back to the column it started from.
void TestPaneCaret::upAndDownKeepTheirColumn()
{
    PaneText text;
    text.append(u"0123456789abcde fghij\r\nx\r\n0123456789");
    PaneLayout layout(text);
    layout.setWrapColumns(10);
    PaneCaret model(layout);
    model.place(8, 8);
    QList<qsizetype> visited;
    const auto press = [&](int key) {
        const auto move = model.moveForKey(key, Qt::NoModifier, 4);
        QVERIFY(move && move->vertical);
        model.place(move->target, move->target, move->atRowEnd);
        // Position 16 by itself stands at column 6, so the wished column 8 has to be carried from
        // move to move for the long last line to be entered at 26 + 8 = 34.
        model.setPreferredColumn(move->preferredColumn);
        visited << move->target;
    };
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Down);
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Up);
    // Row "abcde " ends at its 6th column; "x" at its 1st.
    QCOMPARE(visited, (QList<qsizetype> {16, 21, 24, 34, 24, 21, 16, 8}));
    QCOMPARE(model.column(), 8);
}

void TestPaneCaret::wordAtAPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("word");
    QTest::newRow("inside") << 8 << "wumble";
    QTest::newRow("at-its-start") << 6 << "wumble";
    QTest::newRow("punctuation") << 4 << ":";
    QTest::newRow("blank") << 5 << " ";
    QTest::newRow("underscore-joins") << 15 << "a_b";
    // The line ends at 16, after its last character, and the word before it is expected. CR LF
    // follows, so 18 is the empty last line, where begin and end must be equal.
    QTest::newRow("at-the-line-end") << 16 << "a_b";
    QTest::newRow("empty-last-line") << 18 << "";
}

void TestPaneCaret::wordAtAPosition()
{
    QFETCH(int, position);
    QFETCH(QString, word);
    PaneText text;
    text.appendLine(u"Host: wumble a_b");
    PaneLayout layout(text);
    const PaneCaret model(layout);
    const auto [begin, end] = model.wordAt(position);
    QCOMPARE(text.substring(begin, end - begin), word);
}

QTEST_MAIN(TestPaneCaret)
#include "tst_panecaret.moc"
