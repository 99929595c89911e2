#include "pane/accessibletextevents.h"
#include "pane/outputpane.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// Turns the platform's accessibility on and off, as a screen reader coming and going would;
// Qt's own accessibility tests do the same.
bool setAccessibilityActive(bool active)
{
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    // A platform plugin may offer no accessibility at all. That counts as failure, so the QVERIFY
    // in init() fails there and the test function is not run.
    if (!platform)
        return false;
    platform->setActive(active);
    // Asks QAccessible rather than trusting the call, so the result tells whether the switch took
    // effect.
    return QAccessible::isActive() == active;
}

// What a test sees of the events the pane sends.
struct SeenEvent
{
    QAccessible::Event type;
    // For an insert or removal this is where the change begins, for a caret event the caret
    // itself, and for a selection event the selection's start.
    int position;
    // Counts UTF-16 units, as QString does; 0 for caret events, which have no extent.
    qsizetype length;
};

// Global because the update handler is a plain function pointer and cannot carry a context. init()
// empties it, and tests also empty it halfway to leave out the events of their own preparation.
QList<SeenEvent> seenEvents;

// The event belongs to the sender and is valid only during the call, so plain numbers are copied
// out of it. The type decides which subclass the cast may assume.
void recordEvent(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        // Keeps the size and not the text, so a test that feeds in 64 MiB does not hold a second
        // copy of it here.
        seenEvents.append(
            {event->type(), inserted->changePosition(), inserted->textInserted().size()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        seenEvents.append(
            {event->type(), removed->changePosition(), removed->textRemoved().size()});
        break;
    }
    case QAccessible::TextCaretMoved:
        seenEvents.append(
            {event->type(), static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition(), 0});
        break;
    case QAccessible::TextSelectionChanged: {
        auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        // Stored as start and length, unlike the event's start and end: a selection of 7..10 is
        // recorded as position 7, length 3.
        seenEvents.append({event->type(), selection->selectionStart(),
                           selection->selectionEnd() - selection->selectionStart()});
        break;
    }
    // Other kinds, such as focus or state changes, are left out, so tests that count the whole
    // list count just the four kinds above.
    default:
        break;
    }
}

// Returns copies in the order of arrival. The list is empty if nothing of that type came, so a
// caller using constLast() relies on at least one event.
QList<SeenEvent> eventsOf(QAccessible::Event type)
{
    QList<SeenEvent> found;
    for (const SeenEvent &event : std::as_const(seenEvents)) {
        if (event.type == type)
            found << event;
    }
    return found;
}

// A text interface over a plain string that keeps Qt's own answers for words, sentences,
// characters and lines: the reference the pane must agree with.
class ReferenceText : public QAccessibleTextInterface
{
public:
    // Just text() and characterCount() give real answers. The item searches inherited from
    // QAccessibleTextInterface are built on these two, so the remaining overrides are fixed
    // replies that make the class concrete.
    explicit ReferenceText(const QString &text) : whole(text) {}
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The end offset is exclusive, hence the subtraction to get the length that mid() takes.
    QString text(int start, int end) const override { return whole.mid(start, end - start); }
    int characterCount() const override { return int(whole.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = *end = -1;
        return {};
    }

private:
    QString whole;
};

// QAccessible keeps the interface in its cache and owns it, so callers must not delete it. The
// pointer may be kept while the pane lives, also across pane.clear(), but not beyond.
QAccessibleTextInterface *textOf(OutputPane &pane)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&pane);
    return accessible ? accessible->textInterface() : nullptr;
}

} // namespace

class TestOutputPaneAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paneIsAReadOnlyTextWithItsText();
    void itemsAgreeWithQtsOwnTextInterface_data();
    void itemsAgreeWithQtsOwnTextInterface();
    void linesEndAsThePaneShowsThem();
    void wrappedLinesAreRowsParagraphsAreLines();
    void longLineIsReadNearTheOffsetOnly();
    void caretAndSelectionWorkBothWays();
    void longAnswerMakesFewInsertEvents();
    void removalsAreReportedWithoutCopyingThePane();
    void droppedOldLinesAreReportedAsRemoved();
    void nothingIsSentWhileNoReaderListens();
    void coloursAreTextAttributes();
    void anotherPageReplacesTheText();
};

void TestOutputPaneAccessible::initTestCase()
{
    // Stays installed for the whole run; the tests themselves do not touch it.
    QAccessible::installUpdateHandler(recordEvent);
}

void TestOutputPaneAccessible::init()
{
    // Switched on before the list is emptied, so anything sent because of the switch is not
    // counted by the test. The panes are created after this, with a reader already listening.
    QVERIFY(setAccessibilityActive(true));
    seenEvents.clear();
}

void TestOutputPaneAccessible::cleanup()
{
    // Runs after failed tests too. The result is not checked, as the next init() verifies the
    // state it needs.
    setAccessibilityActive(false);
}

void TestOutputPaneAccessible::paneIsAReadOnlyTextWithItsText()
{
    OutputPane pane;
    pane.appendLine(QStringLiteral("Local Address: 192.0.2.7"));
    pane.appendArrival(ArrivedText(QStringLiteral("Login: bob")));

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&pane);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    const QAccessible::State state = accessible->state();
    QVERIFY(state.readOnly);
    QVERIFY(state.multiLine);
    QVERIFY(state.focusable);
    QVERIFY(state.selectableText);
    QVERIFY(accessible->text(QAccessible::Value).isEmpty());

    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    const QString expected = QStringLiteral("Local Address: 192.0.2.7\r\nLogin: bob");
    QCOMPARE(text->characterCount(), expected.size());
    QCOMPARE(text->text(0, text->characterCount()), expected);
    QCOMPARE(text->text(6, 13), QStringLiteral("Address"));
    QCOMPARE(text->text(26, -1), QStringLiteral("Login: bob")); // -1: to the end
}

void TestOutputPaneAccessible::itemsAgreeWithQtsOwnTextInterface_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("answer") << QStringLiteral("Login: bob      Name: Bob Smith\r\n"
                                              "Plan:\r\nGone fishing. Back soon!  Really.\r\n");
    QTest::newRow("no-final-line-end") << QStringLiteral("one two\nthree, four");
    QTest::newRow("blank-lines") << QStringLiteral("x\r\n\r\ny\r\n\r\n");
    // The emoji takes two UTF-16 units, at offsets 1 and 2, so the loop over offsets also asks
    // from the middle of a surrogate pair.
    QTest::newRow("surrogates-and-tabs") << QStringLiteral("a\U0001F600b\tc d\n\u00e9t\u00e9");
}

// Every item before, at and after every offset, by character, word, sentence, line and
// paragraph, as Qt's own implementation finds it in a plain string. (Qt's own never returns
// for a word or sentence at an offset with no word before it, so every text here starts with
// one; linesEndAsThePaneShowsThem covers a pane that does not.)
void TestOutputPaneAccessible::itemsAgreeWithQtsOwnTextInterface()
{
    QFETCH(QString, text);
    OutputPane pane;
    pane.appendArrival(ArrivedText(text));
    QAccessibleTextInterface *ours = textOf(pane);
    QVERIFY(ours);
    ReferenceText reference(text);

    const QList<QAccessible::TextBoundaryType> kinds = {
        QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::LineBoundary, QAccessible::ParagraphBoundary};
    for (QAccessible::TextBoundaryType kind : kinds) {
        for (int offset = 0; offset <= text.size(); ++offset) {
            for (int which = -1; which <= 1; ++which) {
                int start = 0, end = 0, refStart = 0, refEnd = 0;
                QString found, expected;
                if (which < 0) {
                    found = ours->textBeforeOffset(offset, kind, &start, &end);
                    expected = reference.textBeforeOffset(offset, kind, &refStart, &refEnd);
                } else if (which == 0) {
                    found = ours->textAtOffset(offset, kind, &start, &end);
                    // At the very end Qt's own word and sentence search never returns;
                    // ours gives what runs up to the end.
                    if (offset == text.size()
                        && (kind == QAccessible::WordBoundary
                            || kind == QAccessible::SentenceBoundary)) {
                        QCOMPARE(end, offset);
                        QCOMPARE(found, text.mid(start));
                        continue;
                    }
                    expected = reference.textAtOffset(offset, kind, &refStart, &refEnd);
                } else {
                    found = ours->textAfterOffset(offset, kind, &start, &end);
                    expected = reference.textAfterOffset(offset, kind, &refStart, &refEnd);
                }
                const auto item = [](const QString &piece, int from, int to) {
                    return QStringLiteral("\"%1\" %2..%3").arg(piece).arg(from).arg(to);
                };
                const QString where = QStringLiteral("boundary %1, offset %2, %3: ")
                                          .arg(int(kind))
                                          .arg(offset)
                                          .arg(which < 0   ? "before"
                                               : which > 0 ? "after"
                                                           : "at");
                // Where there is no item before the first one, Qt's gives -1..0; "none" is
                // -1..-1.
                if (expected.isEmpty() && refStart == -1)
                    refEnd = -1;
                QVERIFY2(found == expected && start == refStart && end == refEnd,
                         qPrintable(where + item(found, start, end) + QStringLiteral(" not ")
                                    + item(expected, refStart, refEnd)));
            }
        }
    }
}

void TestOutputPaneAccessible::linesEndAsThePaneShowsThem()
{
    // A lone CR ends a line in the pane, as it does on the screen; -1 stands for the end and
    // -2 for the caret.
    OutputPane pane;
    pane.appendArrival(ArrivedText(QStringLiteral("first\rsecond\r\nthird")));
    pane.setSelection(8, 0);
    QAccessibleTextInterface *text = textOf(pane);
    QVERIFY(text);
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("first\r"));
    QCOMPARE(text->textAtOffset(-2, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("second\r\n"));
    QCOMPARE(start, 6);
    QCOMPARE(end, 14);
    QCOMPARE(text->textAtOffset(-1, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("third"));
    QCOMPARE(text->textAfterOffset(-1, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(start, -1);
    QCOMPARE(text->textAtOffset(-2, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("second"));

    // Before the first word: the line ends and blanks up to it.
    pane.clear();
    pane.appendArrival(ArrivedText(QStringLiteral("\r\n  x")));
    QCOMPARE(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("\r\n  "));
    QCOMPARE(start, 0);
    QCOMPARE(end, 4);
    QCOMPARE(text->textBeforeOffset(4, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("\r\n  "));
    QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("\r\n"));
}

// With wrap on a reader's line is the row it sees, its paragraph the whole line, and each
// character stands on the screen where the row shows it.
void TestOutputPaneAccessible::wrappedLinesAreRowsParagraphsAreLines()
{
    OutputPane pane;
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.setWrapLongLines(true);
    const int columns = int(pane.layout().wrapColumns());
    const QString upper = QString(columns - 4, u'a') + QStringLiteral(" bb ");
    const QString line = upper + QStringLiteral("ccc");
    pane.appendArrival(ArrivedText(line + QStringLiteral("\r\nnext\r\n")));
    QAccessibleTextInterface *text = textOf(pane);
    QVERIFY(text);
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end), upper);
    QCOMPARE(end, upper.size());
    QCOMPARE(text->textAtOffset(int(upper.size()), QAccessible::LineBoundary, &start, &end),
             QStringLiteral("ccc\r\n"));
    QCOMPARE(start, upper.size());
    QCOMPARE(text->textAfterOffset(1, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("ccc\r\n"));
    QCOMPARE(text->textBeforeOffset(int(upper.size()) + 1, QAccessible::LineBoundary, &start, &end),
             upper);
    QCOMPARE(text->textAtOffset(1, QAccessible::ParagraphBoundary, &start, &end),
             line + QStringLiteral("\r\n"));
    QCOMPARE(text->textAfterOffset(1, QAccessible::ParagraphBoundary, &start, &end),
             QStringLiteral("next\r\n"));

    const QRect first = text->characterRect(0);
    const QRect below = text->characterRect(int(upper.size()));
    QCOMPARE(below.x(), first.x());
    QCOMPARE(below.y(), first.y() + first.height());
    QCOMPARE(text->offsetAtPoint(below.center()), upper.size());
}

void TestOutputPaneAccessible::longLineIsReadNearTheOffsetOnly()
{
    // One line of 4 Mi characters: a word in its middle comes back alone, and the line whole.
    OutputPane pane;
    const QString filler(2 * 1024 * 1024, QLatin1Char('x'));
    pane.appendArrival(ArrivedText(filler + QStringLiteral(" needle ") + filler));
    QAccessibleTextInterface *text = textOf(pane);
    QVERIFY(text);
    int start = 0, end = 0;
    const int middle = int(filler.size()) + 3;
    QCOMPARE(text->textAtOffset(middle, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("needle"));
    QCOMPARE(start, filler.size() + 1);
    QCOMPARE(text->textAtOffset(middle, QAccessible::CharBoundary, &start, &end),
             QStringLiteral("e"));
    QCOMPARE(text->textAtOffset(middle, QAccessible::LineBoundary, &start, &end).size(),
             text->characterCount());
}

void TestOutputPaneAccessible::caretAndSelectionWorkBothWays()
{
    OutputPane pane;
    pane.appendArrival(ArrivedText(QStringLiteral("Login: bob\r\nName: Bob\r\n")));
    QAccessibleTextInterface *text = textOf(pane);
    QVERIFY(text);
    QCOMPARE(text->selectionCount(), 0);

    pane.setSelection(7, 3);
    int start = 0, end = 0;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, 7);
    QCOMPARE(end, 10);
    QCOMPARE(text->cursorPosition(), 10);
    QCOMPARE(eventsOf(QAccessible::TextCaretMoved).constLast().position, 10);
    QCOMPARE(eventsOf(QAccessible::TextSelectionChanged).constLast().position, 7);

    text->setSelection(0, 18, 12);
    QCOMPARE(pane.selectionStart(), 12);
    QCOMPARE(pane.selectionLength(), 6);
    QCOMPARE(pane.selectedText(), QStringLiteral("Name: "));

    text->setCursorPosition(4);
    QCOMPARE(pane.caretPosition(), 4);
    QCOMPARE(pane.selectionLength(), 0);
    text->addSelection(0, 5);
    QCOMPARE(pane.selectedText(), QStringLiteral("Login"));
    text->removeSelection(0);
    QCOMPARE(pane.selectionLength(), 0);
}

void TestOutputPaneAccessible::longAnswerMakesFewInsertEvents()
{
    // 64 MiB arriving in 4 KiB pieces, a few at each turn of the event loop, as from a fast
    // server: the pane reports once per repaint batch, never once per piece.
    OutputPane pane;
    pane.resize(600, 400);
    pane.show();
    const QString line = QString(78, QLatin1Char('.')) + QStringLiteral("\r\n");
    QString piece;
    while (piece.size() < 4096)
        piece += line;
    piece.truncate(4096);
    constexpr int Pieces = 64 * 1024 * 1024 / 4096;
    int sent = 0;
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, &pane, [&] {
        for (int i = 0; i < 32 && sent < Pieces; ++i, ++sent)
            pane.appendArrival(ArrivedText(piece));
        if (sent == Pieces)
            feeder.stop();
    });
    feeder.start(0);

    const qsizetype total = qsizetype(Pieces) * piece.size();
    const auto insertedSoFar = [] {
        qsizetype sum = 0;
        for (const SeenEvent &event : eventsOf(QAccessible::TextInserted))
            sum += event.length;
        return sum;
    };
    QTRY_COMPARE_WITH_TIMEOUT(insertedSoFar(), total, 60000);

    const QList<SeenEvent> inserts = eventsOf(QAccessible::TextInserted);
    qsizetype next = 0;
    for (const SeenEvent &event : inserts) {
        QCOMPARE(event.position, next); // contiguous, in order, nothing twice
        QVERIFY(event.length <= AccessibleTextEvents::ChangeLimit);
        next += event.length;
    }
    QVERIFY2(inserts.size() < Pieces / 16, qPrintable(QString::number(inserts.size())));
    QVERIFY(eventsOf(QAccessible::TextRemoved).isEmpty());
    qInfo("%lld insert events for %d pieces", qlonglong(inserts.size()), Pieces);
}

// When the pane's bound drops its oldest lines, readers hear of text gone from the start.
void TestOutputPaneAccessible::droppedOldLinesAreReportedAsRemoved()
{
    OutputPane pane;
    pane.setMemoryLimit(qint64(12) * 1024 * 1024);
    const QString block = QStringLiteral("Being fingered by 192.0.2.9\r\n").repeated(1000);
    const auto appendUntilDrop = [&] {
        const PaneText::Origin before = pane.paneText().origin();
        while (!(pane.paneText().origin() != before))
            pane.appendArrival(ArrivedText(block));
    };
    appendUntilDrop(); // the first drop also brings the notice line
    QTRY_VERIFY(!eventsOf(QAccessible::TextInserted).isEmpty());
    seenEvents.clear();

    const PaneText::Origin before = pane.paneText().origin();
    appendUntilDrop();
    const qint64 gone = pane.paneText().origin().characters - before.characters;
    QTRY_VERIFY(!eventsOf(QAccessible::TextInserted).isEmpty());
    QCOMPARE(eventsOf(QAccessible::TextRemoved).size(), 1);
    QCOMPARE(eventsOf(QAccessible::TextRemoved).at(0).position, 0);
    QCOMPARE(eventsOf(QAccessible::TextRemoved).at(0).length,
             qMin<qint64>(gone, AccessibleTextEvents::ChangeLimit));
    QCOMPARE(seenEvents.at(0).type, QAccessible::TextRemoved);
}

void TestOutputPaneAccessible::removalsAreReportedWithoutCopyingThePane()
{
    OutputPane pane;
    const QString text = QStringLiteral("Being fingered by 192.0.2.9\r\n").repeated(100000);
    pane.appendArrival(ArrivedText(text));
    QTRY_COMPARE(eventsOf(QAccessible::TextInserted).size(), 3);
    seenEvents.clear();

    // Lines dropped from the start go out with the next batch, before what came meanwhile.
    pane.textRemovedFromStart(29 * 10);
    pane.appendLine(QStringLiteral("Being fingered by 192.0.2.10"));
    QTRY_VERIFY(!eventsOf(QAccessible::TextInserted).isEmpty());
    QCOMPARE(seenEvents.size(), 2);
    QCOMPARE(seenEvents.at(0).type, QAccessible::TextRemoved);
    QCOMPARE(seenEvents.at(0).position, 0);
    QCOMPARE(seenEvents.at(0).length, 290);
    QCOMPARE(seenEvents.at(1).type, QAccessible::TextInserted);
    QCOMPARE(seenEvents.at(1).position + seenEvents.at(1).length, pane.paneText().length());

    // A clear goes out at once; a removal larger than the limit is told as the limit.
    pane.setSelection(5, 10);
    seenEvents.clear();
    pane.clear();
    QCOMPARE(eventsOf(QAccessible::TextRemoved).size(), 1);
    QCOMPARE(eventsOf(QAccessible::TextRemoved).at(0).position, 0);
    QCOMPARE(eventsOf(QAccessible::TextRemoved).at(0).length, AccessibleTextEvents::ChangeLimit);
    QCOMPARE(eventsOf(QAccessible::TextCaretMoved).size(), 1);
    QCOMPARE(eventsOf(QAccessible::TextCaretMoved).at(0).position, 0);
    QVERIFY(eventsOf(QAccessible::TextInserted).isEmpty());

    // Text that came and went between two batches is never told of.
    seenEvents.clear();
    pane.appendArrival(ArrivedText(QStringLiteral("gone")));
    pane.clear();
    pane.appendArrival(ArrivedText(QStringLiteral("kept")));
    QTRY_COMPARE(eventsOf(QAccessible::TextInserted).size(), 1);
    QCOMPARE(eventsOf(QAccessible::TextInserted).at(0).position, 0);
    QCOMPARE(eventsOf(QAccessible::TextInserted).at(0).length, 4);
    QVERIFY(eventsOf(QAccessible::TextRemoved).isEmpty());
}

void TestOutputPaneAccessible::nothingIsSentWhileNoReaderListens()
{
    QVERIFY(setAccessibilityActive(false));
    OutputPane pane;
    pane.resize(300, 200);
    pane.appendArrival(ArrivedText(QStringLiteral("Login: bob\r\n")));
    pane.setSelection(0, 5);
    pane.clear();
    pane.appendArrival(ArrivedText(QStringLiteral("Login: alice\r\n").repeated(100)));
    QTRY_VERIFY(pane.verticalScrollBar()->maximum() > 0); // the batch has run
    QVERIFY(seenEvents.isEmpty());

    // A reader that starts listening hears only what changes from then on.
    QVERIFY(setAccessibilityActive(true));
    pane.appendArrival(ArrivedText(QStringLiteral("Plan: none\r\n")));
    QTRY_COMPARE(eventsOf(QAccessible::TextInserted).size(), 1);
    QCOMPARE(eventsOf(QAccessible::TextInserted).at(0).position, 1400);
    QCOMPARE(eventsOf(QAccessible::TextInserted).at(0).length, 12);
}

// A reader hears the colours of each stretch as the pane shows them: the pane's own green on
// black where the answer chose none, the contrast rule applied, and the stretch they hold for.
void TestOutputPaneAccessible::coloursAreTextAttributes()
{
    OutputPane pane;
    pane.appendLine(QStringLiteral("plain"));
    ArrivedText arrival(QStringLiteral("red blue bold"));
    TextStyle red;
    red.foreground = 0xCD0000;
    TextStyle blue;
    blue.foreground = 0x0000EE;
    blue.background = 0xE5E5E5;
    TextStyle bold;
    bold.bold = true;
    // Offsets count within the arrival, and a style holds until the next change, so the space
    // after "red" is still red. In the pane they shift by the 7 characters of "plain\r\n": 0, 4
    // and 9 become 7, 11 and 16.
    arrival.setStyleChanges({{0, red}, {4, blue}, {9, bold}});
    pane.appendArrival(arrival);
    QAccessibleTextInterface *text = textOf(pane);
    QVERIFY(text);

    struct Expected
    {
        int offset;
        int start;
        int end;
        QString attributes;
    };
    // Bold sets no colours of its own, so its expected attributes are these with the weight
    // appended.
    const QString plain = QStringLiteral("color:rgb(0,255,0);background-color:rgb(0,0,0);");
    const QList<Expected> expected = {
        {0, 0, 7, plain},
        {6, 0, 7, plain},
        {7, 7, 11, QStringLiteral("color:rgb(205,0,0);background-color:rgb(0,0,0);")},
        {12, 11, 16, QStringLiteral("color:rgb(0,0,238);background-color:rgb(229,229,229);")},
        {19, 16, 20, plain + QStringLiteral("font-weight:bold;")},
    };
    // Offsets at the start, inside and at the end of a stretch give the same range: 0 and 6 both
    // yield 0..7, where 6 is the LF of the first line, and 7 already belongs to red.
    for (const Expected &at : expected) {
        // Set to -1, which is not an expected value, so a call that leaves them untouched fails
        // the comparison.
        int start = -1;
        int end = -1;
        QCOMPARE(text->attributes(at.offset, &start, &end), at.attributes);
        QCOMPARE(start, at.start);
        QCOMPARE(end, at.end);
    }
    // The styles leave no trace in the text itself.
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("plain\r\nred blue bold"));
}

// Back and Forward show another text: a reader hears the old one removed and the new one
// inserted, as for a clear and an answer, and reads the page shown.
void TestOutputPaneAccessible::anotherPageReplacesTheText()
{
    OutputPane pane;
    pane.appendLine(QStringLiteral("first"));
    pane.startNewPage({});
    pane.appendLine(QStringLiteral("second page"));
    QAccessibleTextInterface *text = textOf(pane);
    QVERIFY(text);
    QTRY_COMPARE(text->characterCount(), 13);
    QTRY_COMPARE(eventsOf(QAccessible::TextInserted).size(), 1);
    seenEvents.clear();

    pane.showPage(0);
    const QList<SeenEvent> removed = eventsOf(QAccessible::TextRemoved);
    const QList<SeenEvent> inserted = eventsOf(QAccessible::TextInserted);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0].position, 0);
    QCOMPARE(removed[0].length, 13);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0].length, 7);
    QCOMPARE(text->text(0, -1), QStringLiteral("first\r\n"));
}

// Creates the application object that a widget such as the pane needs before it can be
// constructed.
QTEST_MAIN(TestOutputPaneAccessible)
#include "tst_outputpaneaccessible.moc"
