#include "pane/outputpane.h"
#include "pane/panecolours.h"
#include "pane/paneselectiondata.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// The point in the viewport at the middle of the given column's left edge of a line in sight.
QPoint pointAt(const OutputPane &pane, int line, int column)
{
    // The sum counts columns by the width of "x", so it is right for a fixed-pitch font and for
    // text without tabs before the column.
    const QFontMetrics metrics(pane.font());
    // The scroll bar counts in lines, so its value is the number of the top line.
    const int first = pane.verticalScrollBar()->value();
    // 2 is the left margin. The extra pixel puts the point just inside the cell, so that it falls
    // to this column and not to the one before.
    return QPoint(2 + column * metrics.horizontalAdvance(QLatin1Char('x')) + 1,
                  (line - first) * metrics.lineSpacing() + metrics.lineSpacing() / 2);
}

bool keyAccepted(OutputPane &pane, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
    // A new event counts as accepted, so the flag is cleared first; a true result then means that
    // a handler took the key.
    QKeyEvent event(type, key, modifiers);
    event.setAccepted(false);
    QApplication::sendEvent(&pane, &event);
    return event.isAccepted();
}

// Sends a move with no button held, which is hovering and not dragging. It goes to the viewport,
// where a scroll area receives its mouse events, and the real pointer stays where it is.
void movePointer(OutputPane &pane, const QPoint &point)
{
    QMouseEvent move(QEvent::MouseMove, point, pane.viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &move);
}

// The rows of the image that differ between two grabs.
QList<int> changedRows(const QImage &before, const QImage &after)
{
    QList<int> rows;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

} // namespace

class TestOutputPane : public QObject
{
    Q_OBJECT

private slots:
    void insertLineAtEndMovesCaretToTheEnd();
    void selectionKeepsLineEnds_data();
    void selectionKeepsLineEnds();
    void selectAllCoversTheWholeText();
    void keysMoveAndExtend_data();
    void keysMoveAndExtend();
    void leavesCopyAndSelectAllToTheWindow_data();
    void leavesCopyAndSelectAllToTheWindow();
    void windowShortcutsReachTheWindow();
    void mouseSelects();
    void followsTheEndUnlessScrolledUp();
    void clearResetsSelectionAndScroll();
    void droppedLinesLeaveSelectionAndViewOnTheirText();
    void primarySelectionReadsThePaneUntilItChanges();
    void paintsGreenOnBlack();
    void linkUnderThePointerIsUnderlined();
    void matchesInSightAreHighlighted();
    void lowContrastColoursShowInGreen_data();
    void lowContrastColoursShowInGreen();
    void paintsTheColoursAnAnswerAsksFor();
    void clickOnALinkActivatesItDragSelects();
    void wrappedViewScrollsByRowsAndKeepsItsTop();
    void wrappedMatchesAndLinksMarkEachRow();
    void pagesShowKeptTextsWhileTheNewestGrows();
};

void TestOutputPane::insertLineAtEndMovesCaretToTheEnd()
{
    OutputPane pane;
    pane.appendArrival(ArrivedText(QStringLiteral("answer without line end")));
    pane.setSelection(0, 6);
    QSignalSpy changed(&pane, &OutputPane::selectionChanged);
    pane.insertLineAtEnd(QStringLiteral("Being fingered by 127.0.0.1"));

    const QString expected =
        QStringLiteral("answer without line endBeing fingered by 127.0.0.1\r\n");
    QCOMPARE(pane.text(), expected);
    QCOMPARE(pane.caretPosition(), expected.size());
    QCOMPARE(pane.selectionStart(), expected.size());
    QCOMPARE(pane.selectionLength(), 0);
    QCOMPARE(pane.selectedText(), QString());
    QCOMPARE(changed.count(), 1);

    // Appending leaves the caret where it stands.
    pane.appendLine(QStringLiteral("next"));
    QCOMPARE(pane.caretPosition(), expected.size());
}

void TestOutputPane::selectionKeepsLineEnds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");

    // A selection set by position may split a CR LF: seven characters take the CR and leave the
    // LF.
    QTest::newRow("line-with-its-end") << 0 << 7 << "Line 1\r";
    QTest::newRow("across-crlf") << 4 << 6 << " 1\r\nLi";
    QTest::newRow("clamped-to-text") << 12 << 100 << " 2\r\n";
    QTest::newRow("start-beyond-text") << 50 << 3 << "";
}

void TestOutputPane::selectionKeepsLineEnds()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);

    OutputPane pane;
    pane.appendLine(QStringLiteral("Line 1"));
    pane.appendLine(QStringLiteral("Line 2"));
    pane.setSelection(start, length);
    QCOMPARE(pane.selectedText(), selected);
    QCOMPARE(pane.selectionLength(), selected.size());
}

void TestOutputPane::selectAllCoversTheWholeText()
{
    OutputPane pane;
    pane.appendLine(QStringLiteral("Local Address: 127.0.0.1"));
    pane.appendArrival(ArrivedText(QStringLiteral("tab\there\r\nlone lf\nlone cr\r")));
    QSignalSpy changed(&pane, &OutputPane::selectionChanged);
    pane.selectAll();
    QCOMPARE(pane.selectionStart(), 0);
    QCOMPARE(pane.selectionLength(), pane.text().size());
    QCOMPARE(pane.selectedText(), pane.text());
    QCOMPARE(changed.count(), 1);
}

void TestOutputPane::keysMoveAndExtend_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<QString>("selected");

    // The text is "ab\r\nc\tde\r\nf"; a CR LF is one step for the caret.
    const int shift = Qt::ShiftModifier;
    const int shiftControl = Qt::ShiftModifier | Qt::ControlModifier;
    // Positions: "ab" is 0 and 1, the CR LF 2 and 3, "c" 4, the tab 5, "de" 6 and 7, the next CR
    // LF 8 and 9, "f" 10. The column selectionStart is the lower end, so moving left from 4 gives
    // 2.
    QTest::newRow("right-over-crlf") << 2 << int(Qt::Key_Right) << shift << 2 << "\r\n";
    QTest::newRow("left-over-crlf") << 4 << int(Qt::Key_Left) << shift << 2 << "\r\n";
    QTest::newRow("end-stops-before-crlf") << 4 << int(Qt::Key_End) << shift << 4 << "c\tde";
    QTest::newRow("home") << 7 << int(Qt::Key_Home) << shift << 4 << "c\td";
    // Column 1 of the second line is position 5, right after "c".
    QTest::newRow("down-keeps-column") << 1 << int(Qt::Key_Down) << shift << 1 << "b\r\nc";
    // The last line is shorter than the column asked for, so the caret stops at the end of the
    // text, position 11.
    QTest::newRow("down-to-shorter-line") << 7 << int(Qt::Key_Down) << shift << 7 << "e\r\nf";
    QTest::newRow("up-from-top") << 1 << int(Qt::Key_Up) << shift << 1 << "";
    QTest::newRow("ctrl-end") << 0 << int(Qt::Key_End) << shiftControl << 0 << "ab\r\nc\tde\r\nf";
    QTest::newRow("ctrl-home") << 5 << int(Qt::Key_Home) << shiftControl << 0 << "ab\r\nc";
    // A page holds more than these three lines, so the caret stops on the last one. It keeps
    // column 0 and "f" stays outside, unlike with Ctrl+End.
    QTest::newRow("page-down") << 0 << int(Qt::Key_PageDown) << shift << 0 << "ab\r\nc\tde\r\n";
    QTest::newRow("move-without-shift") << 0 << int(Qt::Key_Right) << 0 << 1 << "";
}

void TestOutputPane::keysMoveAndExtend()
{
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, selectionStart);
    QFETCH(QString, selected);

    OutputPane pane;
    pane.resize(300, 200);
    pane.appendArrival(ArrivedText(QStringLiteral("ab\r\nc\tde\r\nf")));
    pane.setSelection(caret, 0);
    QVERIFY(keyAccepted(pane, QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers)));
    QCOMPARE(pane.selectionStart(), selectionStart);
    QCOMPARE(pane.selectedText(), selected);
}

// Ctrl+Insert is a second common shortcut for Copy, so the pane has to leave it alone as well.
void TestOutputPane::leavesCopyAndSelectAllToTheWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("ctrl-c") << int(Qt::Key_C);
    QTest::newRow("ctrl-a") << int(Qt::Key_A);
    QTest::newRow("ctrl-insert") << int(Qt::Key_Insert);
}

void TestOutputPane::leavesCopyAndSelectAllToTheWindow()
{
    QFETCH(int, key);
    OutputPane pane;
    pane.appendLine(QStringLiteral("text"));
    pane.setSelection(1, 2);
    // Qt sends ShortcutOverride before it looks for a shortcut. A widget that accepts it claims
    // the key, and the window's action would then not fire.
    QVERIFY(!keyAccepted(pane, QEvent::ShortcutOverride, key, Qt::ControlModifier));
    QVERIFY(!keyAccepted(pane, QEvent::KeyPress, key, Qt::ControlModifier));
    QCOMPARE(pane.selectionStart(), 1);
    QCOMPARE(pane.selectionLength(), 2);
    // Typing changes nothing: the pane is read-only for the user.
    QVERIFY(!keyAccepted(pane, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier));
    QCOMPARE(pane.text(), QStringLiteral("text\r\n"));
}

// The window's Copy and Select All actions own Ctrl+C and Ctrl+A even while the pane has focus.
void TestOutputPane::windowShortcutsReachTheWindow()
{
    QWidget window;
    // The window owns the pane and deletes it. The actions are declared after the window, so they
    // go first and take themselves off it.
    auto *pane = new OutputPane(&window);
    pane->appendLine(QStringLiteral("text"));
    QAction copy(QStringLiteral("Copy"));
    copy.setShortcut(QKeySequence::Copy);
    QAction selectAll(QStringLiteral("Select All"));
    selectAll.setShortcut(QKeySequence::SelectAll);
    window.addAction(&copy);
    window.addAction(&selectAll);
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts are matched against the active window, so the keys must wait until it is active
    // and the pane has focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pane->setFocus();
    QTRY_VERIFY(pane->hasFocus());

    QSignalSpy copied(&copy, &QAction::triggered);
    QSignalSpy selected(&selectAll, &QAction::triggered);
    // keyClick offers the key to the shortcuts first, as a real key press does, and sends it to
    // the widget if no shortcut takes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(copied.count(), 1);
    QCOMPARE(selected.count(), 1);
    // The action is connected to nothing but the spy, so a selection here would mean that the pane
    // had handled Ctrl+A by itself.
    QCOMPARE(pane->selectionLength(), 0);
}

// What a middle click pastes is read from the pane when asked for; once the pane is about to
// change, the selection holds its own copy, and a pane that went away offers nothing.
void TestOutputPane::primarySelectionReadsThePaneUntilItChanges()
{
    PaneText text;
    text.appendLine(QStringLiteral("Login: bob"));
    // "Login: " takes positions 0 to 6, so the three characters from 7 are "bob".
    PaneSelectionData selection(text, 7, 3);
    QVERIFY(selection.hasText());
    QCOMPARE(selection.text(), QStringLiteral("bob"));
    QCOMPARE(selection.data(QStringLiteral("text/plain")), QByteArray("bob"));

    // The copy has to be taken before the text changes. Read afterwards, the same range would give
    // "ng " from "something else".
    selection.keepOwnCopy();
    text.clear();
    text.appendLine(QStringLiteral("something else"));
    QCOMPARE(selection.text(), QStringLiteral("bob"));

    // The range would read "some". The text still exists, so the empty result comes from
    // forgetPane alone.
    PaneSelectionData forgotten(text, 0, 4);
    forgotten.forgetPane();
    QCOMPARE(forgotten.text(), QString());
}

void TestOutputPane::mouseSelects()
{
    OutputPane pane;
    pane.resize(400, 200);
    pane.appendLine(QStringLiteral("Local Hostname: wumble"));
    pane.appendLine(QStringLiteral("Finger Client Ready!"));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QWidget *viewport = pane.viewport();

    // Press, then shift-click further on: from column 6 of line 0 to column 6 of line 1.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(pane, 0, 6));
    QCOMPARE(pane.caretPosition(), 6);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointAt(pane, 1, 6));
    QCOMPARE(pane.selectedText(), QStringLiteral("Hostname: wumble\r\nFinger"));

    // A click beyond a line's end puts the caret at that end, before its CR LF.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(pane, 0, 40));
    // "Local Hostname: wumble" has 22 characters, so 22 is the position right before the CR.
    QCOMPARE(pane.caretPosition(), 22);

    // Dragging selects.
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(pane, 1, 0));
    const QPoint dragEnd = pointAt(pane, 1, 6);
    // In a move event the held button belongs in the second button argument; the first names a
    // button that changed, and here none did.
    QMouseEvent move(QEvent::MouseMove, dragEnd, viewport->mapToGlobal(dragEnd), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(pane, 1, 6));
    QCOMPARE(pane.selectedText(), QStringLiteral("Finger"));

    // A double click selects the word under the pointer.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pointAt(pane, 0, 18));
    QCOMPARE(pane.selectedText(), QStringLiteral("wumble"));
}

void TestOutputPane::followsTheEndUnlessScrolledUp()
{
    OutputPane pane;
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QScrollBar *bar = pane.verticalScrollBar();

    for (int i = 0; i < 500; ++i)
        pane.appendLine(QStringLiteral("line %1").arg(i));
    QTRY_VERIFY(bar->maximum() > 400);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(pane.isScrolledToEnd());

    // Scrolled up, the view stays where the user put it.
    bar->setValue(10);
    const int oldMaximum = bar->maximum();
    pane.appendArrival(ArrivedText(QStringLiteral("more\r\nand more\r\n")));
    pane.insertLineAtEnd(QStringLiteral("Being fingered by 127.0.0.1"));
    QTRY_COMPARE(bar->maximum(), oldMaximum + 3);
    QCOMPARE(bar->value(), 10);

    // Back at the end, it follows again.
    bar->setValue(bar->maximum());
    pane.appendLine(QStringLiteral("last"));
    QTRY_COMPARE(bar->maximum(), oldMaximum + 4);
    QCOMPARE(bar->value(), bar->maximum());

    // The horizontal bar reaches the longest line.
    pane.appendLine(QString(500, u'w'));
    QTRY_VERIFY(pane.horizontalScrollBar()->maximum() > 0);
}

void TestOutputPane::clearResetsSelectionAndScroll()
{
    OutputPane pane;
    pane.resize(300, 200);
    for (int i = 0; i < 200; ++i)
        pane.appendLine(QStringLiteral("line %1").arg(i));
    pane.selectAll();
    // Makes sure that the view had really scrolled; otherwise the zero checked after clear would
    // prove nothing.
    QVERIFY(pane.verticalScrollBar()->value() > 0);
    // The spy starts after selectAll, so the one signal counted below comes from clear.
    QSignalSpy changed(&pane, &OutputPane::selectionChanged);
    pane.clear();
    QVERIFY(pane.isEmpty());
    QCOMPARE(pane.text(), QString());
    QCOMPARE(pane.selectionLength(), 0);
    QCOMPARE(pane.selectionStart(), 0);
    QCOMPARE(pane.verticalScrollBar()->value(), 0);
    QCOMPARE(pane.verticalScrollBar()->maximum(), 0);
    QCOMPARE(changed.count(), 1);
}

// When the oldest lines make room, the selection and the view stay on the text they were on,
// a selection on dropped text collapses to the first line kept, and a view at the end follows.
void TestOutputPane::droppedLinesLeaveSelectionAndViewOnTheirText()
{
    OutputPane pane;
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setMemoryLimit(qint64(12) * 1024 * 1024);
    QScrollBar *bar = pane.verticalScrollBar();
    const auto lineText = [&pane](qsizetype line) {
        const PaneText &text = pane.paneText();
        return text.substring(text.lineStart(line), text.lineLength(line));
    };
    const auto appendUntilDropped = [&pane] {
        const qint64 dropped = pane.paneText().droppedLines();
        QString block;
        for (int i = 0; i < 1000; ++i)
            block += QStringLiteral("Being fingered by 192.0.2.%1\r\n").arg(i % 250);
        while (pane.paneText().droppedLines() == dropped)
            pane.appendArrival(ArrivedText(block));
    };
    for (int i = 0; pane.paneText().length() < 2 * PaneText::ChunkSize; ++i)
        pane.appendLine(QStringLiteral("line %1").arg(i));
    QTRY_VERIFY(bar->maximum() > 100000);

    const qsizetype kept = pane.paneText().lineCount() - 50;
    pane.setSelection(pane.paneText().lineStart(kept) + 2, 20);
    const QString selected = pane.selectedText();
    QVERIFY(!pane.isScrolledToEnd());
    const QString top = lineText(bar->value());
    QSignalSpy changed(&pane, &OutputPane::selectionChanged);

    appendUntilDropped();
    QCOMPARE(pane.selectedText(), selected);
    QCOMPARE(lineText(bar->value()), top);
    QVERIFY(lineText(0).startsWith(QStringLiteral("[")));
    QVERIFY(!pane.isScrolledToEnd());

    pane.setSelection(pane.paneText().lineStart(3), 5);
    changed.clear();
    appendUntilDropped();
    QCOMPARE(pane.selectionLength(), 0);
    QCOMPARE(pane.caretPosition(), pane.paneText().lineStart(1));
    QCOMPARE(changed.count(), 1);

    bar->setValue(bar->maximum());
    appendUntilDropped();
    QTRY_COMPARE(bar->maximum(), int(pane.paneText().lineCount() - bar->pageStep()));
    QVERIFY(pane.isScrolledToEnd());
}

void TestOutputPane::paintsGreenOnBlack()
{
    OutputPane pane;
    pane.resize(300, 200);
    pane.appendLine(QStringLiteral("#########"));
    pane.setSelection(0, 0);
    // Grabbing renders the viewport into an image, so the pane need not be shown.
    const QImage image = pane.viewport()->grab().toImage();
    int green = 0;
    int other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Bright pure green counts as text, and a trace of red or blue counts as wrong. Black
            // and the dim greens at smoothed edges fall in neither count.
            if (qRed(pixel) == 0 && qGreen(pixel) > 200 && qBlue(pixel) == 0)
                ++green;
            else if (qRed(pixel) != 0 || qBlue(pixel) != 0)
                ++other;
        }
    }
    QVERIFY(green > 20);
    QCOMPARE(other, 0);
    // The bottom right corner is far from the one short line, so it shows the bare ground.
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(0, 0, 0));
}

// The pointer over a link underlines it, shows a pointing hand and names the target; an address
// is no link to click. Text streaming under a resting pointer is looked at anew.
void TestOutputPane::linkUnderThePointerIsUnderlined()
{
    OutputPane pane;
    pane.resize(500, 200);
    pane.appendLine(QStringLiteral("go to http://a.org/x, or bob@b.org"));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy hovered(&pane, &OutputPane::linkHovered);
    const QImage plain = pane.viewport()->grab().toImage();

    movePointer(pane, pointAt(pane, 0, 10));
    QCOMPARE(hovered.size(), 1);
    QCOMPARE(hovered.last().at(0).toString(), QStringLiteral("http://a.org/x"));
    QCOMPARE(pane.viewport()->cursor().shape(), Qt::PointingHandCursor);
    const QImage underlined = pane.viewport()->grab().toImage();
    const QList<int> rows = changedRows(plain, underlined);
    QCOMPARE(rows.size(), 1); // one line under the text, nothing else
    QVERIFY(rows.first() < QFontMetrics(pane.font()).lineSpacing());

    movePointer(pane, pointAt(pane, 0, 12)); // the same link: no new signal
    QCOMPARE(hovered.size(), 1);
    movePointer(pane, pointAt(pane, 0, 30)); // the address
    QCOMPARE(hovered.size(), 2);
    QCOMPARE(hovered.last().at(0).toString(), QString());
    QCOMPARE(pane.viewport()->cursor().shape(), Qt::IBeamCursor);
    QVERIFY(changedRows(plain, pane.viewport()->grab().toImage()).isEmpty());
    QCOMPARE(pane.linkAtPoint(pointAt(pane, 0, 30)).kind, FoundLink::Kind::Address);

    // A new line arrives under the resting pointer: its link is the one under it now.
    movePointer(pane, pointAt(pane, 0, 14));
    QCOMPARE(hovered.last().at(0).toString(), QStringLiteral("http://a.org/x"));
    pane.clear();
    pane.appendArrival(ArrivedText(QStringLiteral("0123456789 gopher://g.org/1 ")));
    QTRY_COMPARE(hovered.last().at(0).toString(), QStringLiteral("gopher://g.org/1"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pane.viewport(), &leave);
    QCOMPARE(hovered.last().at(0).toString(), QString());
}

void TestOutputPane::clickOnALinkActivatesItDragSelects()
{
    OutputPane pane;
    pane.resize(500, 200);
    pane.appendLine(QStringLiteral("see https://a.org/x then"));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy activated(&pane, &OutputPane::linkActivated);
    QWidget *viewport = pane.viewport();

    // Hovers first, as a real pointer would before it clicks.
    movePointer(pane, pointAt(pane, 0, 6));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(pane, 0, 6));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.last().at(0).toString(), QStringLiteral("https://a.org/x"));

    // A drag that starts on the link selects and opens nothing.
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(pane, 0, 6));
    const QPoint end = pointAt(pane, 0, 10);
    QMouseEvent drag(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drag);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    QCOMPARE(pane.selectedText(), QStringLiteral("tps:"));
    // Nor does a shift-click, which extends the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointAt(pane, 0, 12));
    QCOMPARE(activated.size(), 1);
    // A click past the link opens nothing either.
    movePointer(pane, pointAt(pane, 0, 22));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(pane, 0, 22));
    QCOMPARE(activated.size(), 1);
}

// Each match in sight gets a dark green ground behind its characters, and nothing else does.
void TestOutputPane::matchesInSightAreHighlighted()
{
    OutputPane pane;
    pane.resize(400, 200);
    pane.appendLine(QStringLiteral("ab ab xx ab"));
    pane.setSelection(0, 0);
    const QFontMetrics metrics(pane.font());
    const int width = metrics.horizontalAdvance(QLatin1Char('x'));
    const auto groundColumns = [&] {
        const QImage image = pane.viewport()->grab().toImage();
        QList<int> columns;
        // The line has 11 characters; three more columns are looked at to see that no ground runs
        // past the text.
        for (int column = 0; column < 14; ++column) {
            // The top row of the line, above the glyphs.
            if (image.pixel(2 + column * width + width / 2, 0) == qRgb(0, 100, 0))
                columns << column;
        }
        return columns;
    };
    QVERIFY(groundColumns().isEmpty());
    pane.setFindHighlight(QStringLiteral("AB"), Qt::CaseInsensitive);
    // The matches start at columns 0, 3 and 9 and are two wide; the spaces between them stay
    // black.
    QCOMPARE(groundColumns(), (QList<int> {0, 1, 3, 4, 9, 10}));
    // A new call replaces the old highlight: no capital "AB" is in the text, so nothing may stay
    // lit.
    pane.setFindHighlight(QStringLiteral("AB"), Qt::CaseSensitive);
    QVERIFY(groundColumns().isEmpty());
}

namespace {

// Colours are written as 0xRRGGBB. NoColour leaves that side to the pane's own colour.
TextStyle styleOf(quint32 foreground, quint32 background = TextStyle::NoColour)
{
    TextStyle style;
    style.foreground = foreground;
    style.background = background;
    return style;
}

} // namespace

void TestOutputPane::lowContrastColoursShowInGreen_data()
{
    QTest::addColumn<uint>("foreground");
    QTest::addColumn<uint>("background");
    QTest::addColumn<QColor>("shown");

    const uint none = TextStyle::NoColour;
    QTest::newRow("pane-own") << none << none << QColor(0, 255, 0);
    // This red reaches about 3.6:1 on black and keeps its colour; the blue in the next row reaches
    // about 2.2:1 and does not.
    QTest::newRow("red-on-black") << 0xCD0000u << none << QColor(0xCD, 0, 0);
    QTest::newRow("blue-on-black-too-dark") << 0x0000EEu << none << QColor(0, 255, 0);
    QTest::newRow("black-on-black") << 0x000000u << none << QColor(0, 255, 0);
    // The black that failed on black is kept here: on this yellow it reaches about 12:1, so the
    // ground decides and not the colour alone.
    QTest::newRow("black-on-yellow") << 0x000000u << 0xCDCD00u << QColor(0, 0, 0);
    // Both colours are bright, which gives about 1.07:1.
    QTest::newRow("yellow-on-white") << 0xFFFF00u << 0xFFFFFFu << QColor(0, 255, 0);
    // About 7:1 on white, so the grey stays as it is.
    QTest::newRow("grey-just-enough") << 0x595959u << 0xFFFFFFu << QColor(0x59, 0x59, 0x59);
}

// Measured by WCAG's contrast ratio against the ground the text stands on: below 3:1 the text
// shows in the pane's green.
void TestOutputPane::lowContrastColoursShowInGreen()
{
    QFETCH(uint, foreground);
    QFETCH(uint, background);
    QFETCH(QColor, shown);
    QCOMPARE(PaneColours::shownForeground(styleOf(foreground, background)), shown);
    // The formula adds 0.05 to both luminances, so black and white give 1.05 / 0.05 = 21, the
    // highest ratio there is. It is rounded because the result is a floating-point number.
    QCOMPARE(qRound(PaneColours::contrastRatio(qRgb(0, 0, 0), qRgb(255, 255, 255))), 21);
    QCOMPARE(PaneColours::contrastRatio(qRgb(9, 9, 9), qRgb(9, 9, 9)), 1.0);
}

// Each stretch in its colours, the ground behind it too; the pane's own lines after it in green.
void TestOutputPane::paintsTheColoursAnAnswerAsksFor()
{
    OutputPane pane;
    pane.resize(400, 200);
    ArrivedText arrival(QStringLiteral("######\r\n"));
    // Each entry gives an offset and the style that holds from there to the next entry: two
    // characters each in red, blue and black on yellow. The last one, at the CR, goes back to the
    // pane's own colours.
    arrival.setStyleChanges({{0, styleOf(0xCD0000)},
                             {2, styleOf(0x0000EE)},
                             {4, styleOf(0x000000, 0xCDCD00)},
                             {6, TextStyle()}});
    pane.appendArrival(arrival);
    pane.appendLine(QStringLiteral("##"));
    pane.setSelection(0, 0);
    QCOMPARE(pane.text(), QStringLiteral("######\r\n##\r\n"));

    const QFontMetrics metrics(pane.font());
    const int width = metrics.horizontalAdvance(QLatin1Char('x'));
    const int height = metrics.lineSpacing();
    const QImage image = pane.viewport()->grab().toImage();
    // The colours found within the cells of two columns of a line.
    const auto coloursIn = [&](int line, int column) {
        // Rows are counted from the top of the viewport, which works because the view has not been
        // scrolled.
        QSet<QRgb> colours;
        for (int y = line * height; y < (line + 1) * height; ++y) {
            for (int x = 2 + column * width; x < 2 + (column + 2) * width; ++x)
                colours << image.pixel(x, y);
        }
        return colours;
    };
    // Glyphs are smoothed at their edges: a colour counts where a pixel is mostly of it.
    const auto has = [&](int line, int column, QRgb colour) {
        const QSet<QRgb> colours = coloursIn(line, column);
        return std::any_of(colours.begin(), colours.end(), [colour](QRgb pixel) {
            // Adds up the differences of the three channels. Below 60 a pixel passes for the
            // colour, while red and green here are 460 apart.
            return qAbs(qRed(pixel) - qRed(colour)) + qAbs(qGreen(pixel) - qGreen(colour))
                       + qAbs(qBlue(pixel) - qBlue(colour))
                   < 60;
        });
    };
    const QRgb black = qRgb(0, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    const QRgb red = qRgb(0xCD, 0, 0);
    const QRgb yellow = qRgb(0xCD, 0xCD, 0);
    QVERIFY(has(0, 0, red));
    QVERIFY(!has(0, 0, green));
    QVERIFY(has(0, 2, green)); // blue is too dark on black
    QVERIFY(!has(0, 2, qRgb(0, 0, 0xEE)));
    // The ground is filled evenly, so its colour is looked for exactly, without the tolerance that
    // glyph edges need.
    QVERIFY(coloursIn(0, 4).contains(yellow));
    QVERIFY(has(0, 4, black));
    QVERIFY(!has(0, 4, green));
    // Columns 6 and 7 are past the last "#" of the line.
    QVERIFY(!coloursIn(0, 6).contains(yellow)); // the ground ends with its text
    // The style of the answer must not carry over into a line that the pane adds itself.
    QVERIFY(has(1, 0, green));
    QVERIFY(!has(1, 0, red));
}

// Wrapped, the bar still counts lines, a line of n rows in n steps of its own; the arrows and the
// wheel go by rows, and a narrower pane keeps the text that stood at its top.
void TestOutputPane::wrappedViewScrollsByRowsAndKeepsItsTop()
{
    OutputPane pane;
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setWrapLongLines(true);
    QTRY_VERIFY(!pane.horizontalScrollBar()->isVisible());
    const qsizetype columns = pane.layout().wrapColumns();
    QVERIFY(columns > 10);
    for (int i = 0; i < 200; ++i)
        pane.appendLine(QStringLiteral("line %1").arg(i));
    pane.appendLine(QString(5 * columns, u'x'));
    for (int i = 0; i < 10; ++i)
        pane.appendLine(QStringLiteral("after %1").arg(i));
    QScrollBar *bar = pane.verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QVERIFY(pane.isScrolledToEnd());
    QCOMPARE(bar->value(), bar->maximum());

    const int scale = pane.layout().scrollScale();
    const qsizetype longLine = pane.paneText().lineStart(200);
    const int lineHeight = QFontMetrics(pane.font()).lineSpacing();
    const auto topLeft = [&] { return pane.positionAt(QPoint(2, lineHeight / 2)); };
    bar->setValue(200 * scale);
    QCOMPARE(topLeft(), longLine);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(topLeft(), longLine + columns);
    QCOMPARE(bar->value(), 200 * scale + scale / 5);
    QVERIFY(!pane.isScrolledToEnd());

    QWheelEvent wheel(QPointF(50, 50), pane.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane.viewport(), &wheel);
    QCOMPARE(topLeft(), longLine + (1 + QApplication::wheelScrollLines()) * columns);

    // Narrower: the character at the top still stands in the top row.
    const qsizetype top = topLeft();
    pane.resize(200, 200);
    QTRY_VERIFY(pane.layout().wrapColumns() < columns);
    QCOMPARE(pane.characterRect(top).y(), 0);

    // Unwrapped again: the bar counts whole lines, the top is the long line.
    pane.setWrapLongLines(false);
    QTRY_VERIFY(pane.horizontalScrollBar()->isVisible());
    QCOMPARE(bar->value(), 200);
    QCOMPARE(topLeft(), longLine);
}

// A match and a link that wrap are marked on both their rows.
void TestOutputPane::wrappedMatchesAndLinksMarkEachRow()
{
    OutputPane pane;
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setWrapLongLines(true);
    const int columns = int(pane.layout().wrapColumns());
    const QString link = QStringLiteral("http://a.org/") + QString(columns, u'p');
    pane.appendLine(QString(columns - 3, u'#') + QStringLiteral("abcdef"));
    pane.appendLine(QStringLiteral("# ") + link);
    pane.setSelection(0, 0);
    QTRY_COMPARE(pane.layout().rowCount(0), 2);
    const QFontMetrics metrics(pane.font());
    const int width = metrics.horizontalAdvance(QLatin1Char('x'));
    const int height = metrics.lineSpacing();
    const auto grounded = [&](int row, int column) {
        const QImage image = pane.viewport()->grab().toImage();
        return image.pixel(2 + column * width + width / 2, row * height) == qRgb(0, 100, 0);
    };
    pane.setFindHighlight(QStringLiteral("abcdef"), Qt::CaseSensitive);
    for (int column = columns - 3; column < columns; ++column)
        QVERIFY(grounded(0, column));
    for (int column = 0; column < 3; ++column)
        QVERIFY(grounded(1, column));
    QVERIFY(!grounded(1, 3));

    // Hovered on its second row, the link is the whole link, underlined on both rows.
    QSignalSpy hovered(&pane, &OutputPane::linkHovered);
    const QImage plain = pane.viewport()->grab().toImage();
    movePointer(pane, QPoint(2 + 2 * width, 3 * height + height / 2));
    QCOMPARE(hovered.size(), 1);
    QCOMPARE(hovered.last().at(0).toString(), link);
    const QList<int> rows = changedRows(plain, pane.viewport()->grab().toImage());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0] / height, 2);
    QCOMPARE(rows[1] / height, 3);
}

// Looking back, the pane shows a kept page where it was left, while what arrives goes on to the
// newest; the newest comes back grown, its selection where it was. A query started from an older
// page drops what stood after it.
void TestOutputPane::pagesShowKeptTextsWhileTheNewestGrows()
{
    OutputPane pane;
    pane.resize(300, 200);
    QSignalSpy shown(&pane, &OutputPane::pageShown);
    QSignalSpy changed(&pane, &OutputPane::pagesChanged);
    pane.appendLine(QStringLiteral("first answer"));
    pane.setSelection(6, 6);
    pane.startNewPage(QStringLiteral("second"));
    QVERIFY(pane.isEmpty());
    QCOMPARE(pane.pageCount(), 2);
    QVERIFY(pane.showsNewestPage());
    QCOMPARE(shown.count(), 0); // the newest, emptied, is still the text shown
    QCOMPARE(changed.count(), 1);
    pane.appendLine(QStringLiteral("second answer"));
    pane.setSelection(0, 6);

    pane.showPage(0);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(pane.text(), QStringLiteral("first answer\r\n"));
    QCOMPARE(pane.selectedText(), QStringLiteral("answer"));
    QVERIFY(!pane.newestPageGrewWhileAway());
    pane.insertLineAtEnd(QStringLiteral("Being fingered by 127.0.0.1"));
    pane.appendLineOnItsOwn(QStringLiteral("[bob changed at 12:05]"));
    QCOMPARE(pane.text(), QStringLiteral("first answer\r\n"));
    QCOMPARE(pane.selectedText(), QStringLiteral("answer"));
    QVERIFY(pane.newestPageGrewWhileAway());
    QCOMPARE(pane.pageData(1).toString(), QStringLiteral("second"));

    pane.showPage(1);
    QCOMPARE(pane.text(), QStringLiteral("second answer\r\nBeing fingered by 127.0.0.1\r\n"
                                         "[bob changed at 12:05]\r\n"));
    QCOMPARE(pane.selectedText(), QStringLiteral("second"));
    QVERIFY(!pane.newestPageGrewWhileAway());

    pane.showPage(0);
    pane.startNewPage(QStringLiteral("third"));
    QCOMPARE(pane.pageCount(), 2);
    QVERIFY(pane.isEmpty());
    QCOMPARE(pane.pageData(1).toString(), QStringLiteral("third"));
    pane.showPage(0);
    QCOMPARE(pane.text(), QStringLiteral("first answer\r\n"));
}

// Widgets need a full QApplication, which this macro sets up before it runs the tests.
QTEST_MAIN(TestOutputPane)
#include "tst_outputpane.moc"
