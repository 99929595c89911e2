/*
 * Checks the bounded record of callers and the table model over it. Most tests build a CallerTable
 * with a clock of their own, feed it entries made by caller() and read display text through
 * cell(). A caller added soon after another waits before it becomes a row, so tests that look at
 * several rows first call showWaitingCallers, or let the event loop run. Counts, addresses and
 * dropped rows are read from the CallerList inside the table, and the test of the address bound
 * uses such a list alone.
 */
#include "server/callerlist.h"
#include "server/callertable.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The callers the server tells of, as File > Callers... lists and counts them: bounded in rows
// and in addresses told apart, each request shown as the pane shows text from strangers.
class TestCallerList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the others.
    void initTestCase();
    void requestShownAsThePaneShowsIt_data();
    void requestShownAsThePaneShowsIt();
    void longRequestIsCut_data();
    void longRequestIsCut();
    void burstJoinsTheTableTogether();
    void oldestRowsGoPastTheBound();
    void addressesCountedUpToTheirBound();
    void summaryCountsCallersAndSilentConnections_data();
    void summaryCountsCallersAndSilentConnections();
    void endingComesToItsRow();
    void timeShowsTheDateOnOtherDays();
    void rowsCopyAsTabSeparatedLines();
};

namespace {

// 2027-01-15 12:00 local time: a clock the tests hold still.
const qint64 Noon = QDateTime(QDate(2027, 1, 15), QTime(12, 0)).toMSecsSinceEpoch();

// The ending is left at the entry's default, which the table shows as "being answered". Name and
// address are the same unless a test sets the name itself.
CallerEntry caller(quint64 id, const QString &address, const QByteArray &request = "bob\r\n",
                   qint64 at = Noon)
{
    CallerEntry entry;
    entry.id = id;
    entry.at = at;
    entry.name = address;
    entry.address = address;
    entry.request = request;
    return entry;
}

QString cell(const CallerTable &table, int row, int column)
{
    // With no role given, data() returns the display text, the same that a view would draw.
    return table.data(table.index(row, column)).toString();
}

} // namespace

// Numbers as an English desktop shows them, whatever the test's own locale.
void TestCallerList::initTestCase()
{
    // The expected texts "1,024 characters" and "the last 10,000" depend on this grouping.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestCallerList::requestShownAsThePaneShowsIt_data()
{
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<QString>("shown");

    QTest::newRow("user") << "alice\r\n"_ba << u"alice"_s;
    QTest::newRow("long form") << "/W carol\r\n"_ba << u"/W carol"_s;
    QTest::newRow("empty line") << "\r\n"_ba << QString();
    // A bare LF ends the request as CR LF does, and what follows it is not shown.
    QTest::newRow("lone LF, then more") << "bob\nsecond line"_ba << u"bob"_s;
    // Without a line end everything that arrived is shown, including the space at the end.
    QTest::newRow("no line end yet") << "/W "_ba << u"/W "_s;
    QTest::newRow("escape sequence") << "\x1b]0;title\x07\x1b[2J\r\n"_ba << u"^[]0;title^G^[[2J"_s;
    QTest::newRow("tab and delete") << "a\tb\x7f\r\n"_ba << u"a^Ib^?"_s;
    // The two bytes are UTF-8 for U+009B. That is 0x1B with 0x80 added, hence the caret form of
    // ESC, ^[, with M- before it.
    QTest::newRow("C1 control") << "\xc2\x9b"_ba << u"M-^["_s;
    // The literal is split because a hex escape takes in every hex digit after it: joined, \xae
    // would run on into "def". The next row is split before its "b" for the same reason.
    QTest::newRow("direction override") << "abc\xe2\x80\xae"
                                           "def"_ba
                                        << u"abc<U+202E>def"_s;
    QTest::newRow("not UTF-8") << "b\xf6"
                                  "b\r\n"_ba
                               << u"b\uFFFDb"_s;
    QTest::newRow("UTF-8") << "J\xc3\xb6rg\r\n"_ba << u"Jörg"_s;
}

void TestCallerList::requestShownAsThePaneShowsIt()
{
    QFETCH(QByteArray, arrival);
    QFETCH(QString, shown);
    // The function is checked alone first and then through the table, so a failure tells whether
    // the text or the cell is wrong.
    QCOMPARE(shownRequest(arrival), shown);

    CallerTable table([] { return Noon; });
    table.addCaller(caller(1, u"192.0.2.1"_s, arrival));
    QCOMPARE(cell(table, 0, CallerTable::RequestColumn), shown);
}

void TestCallerList::longRequestIsCut_data()
{
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<QString>("cell");

    const QString a200(200, u'a');
    // 200 characters is the last length shown whole. From 201 the cell keeps the first 200 and
    // adds the full length in brackets.
    QTest::newRow("200 fit") << QByteArray(200, 'a') << a200;
    QTest::newRow("201 are cut") << QByteArray(201, 'a') << a200 + u"… (201 characters)"_s;
    // Counted as shown: each ESC shows as two characters.
    QTest::newRow("controls count as shown")
        << QByteArray(150, '\x1b') << u"^["_s.repeated(100) + u"… (300 characters)"_s;
    // A character beyond the basic plane is not cut in two.
    QTest::newRow("surrogate pair at the cut") << QByteArray(199, 'a') + "\xf0\x9f\x98\x80"_ba
                                               << QString(199, u'a') + u"… (201 characters)"_s;
    // The length in the note is the whole 1,024, not the 824 left out.
    QTest::newRow("the whole first arrival")
        << QByteArray(1024, 'q') << QString(200, u'q') + u"… (1,024 characters)"_s;
}

void TestCallerList::longRequestIsCut()
{
    QFETCH(QByteArray, arrival);
    QFETCH(QString, cell);
    CallerTable table([] { return Noon; });
    table.addCaller(caller(1, u"192.0.2.1"_s, arrival));
    // The fetched column is also called cell and hides the helper, so the helper needs the leading
    // ::.
    QCOMPARE(::cell(table, 0, CallerTable::RequestColumn), cell);
}

// A lone caller is a row at once; a burst's callers join the table together, once an interval.
void TestCallerList::burstJoinsTheTableTogether()
{
    CallerTable table([] { return Noon; });
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    table.addCaller(caller(1, u"192.0.2.1"_s));
    QCOMPARE(table.rowCount(), 1);
    table.addCaller(caller(2, u"192.0.2.2"_s));
    table.addCaller(caller(3, u"192.0.2.3"_s));
    // The ending arrives while caller 3 still waits. It must be kept with the waiting entry, or
    // the row would later appear as "being answered".
    table.setEnding(3, CallerEnding::Answered); // before it is a row
    QCOMPARE(table.rowCount(), 1);
    // The list's own count also stays at 1: waiting callers have not reached it yet.
    QCOMPARE(table.list().callers(), qint64(1));
    // This runs the event loop until the batch has joined; a plain comparison would fail, since
    // nothing else here lets the timer fire.
    QTRY_COMPARE(table.rowCount(), 3);
    // One signal for the first caller and one for the two that waited. Arguments 1 and 2 of
    // rowsInserted are the first and last new row, here 1 and 2.
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    QCOMPARE(inserted.last().at(2).toInt(), 2);
    QCOMPARE(cell(table, 2, CallerTable::EndingColumn), u"answered"_s);

    // After a quiet interval the next one is a row at once again.
    QTest::qWait(3 * int(CallerTable::BatchInterval.count()));
    table.addCaller(caller(4, u"192.0.2.4"_s));
    QCOMPARE(table.rowCount(), 4);
}

void TestCallerList::oldestRowsGoPastTheBound()
{
    CallerTable table([] { return Noon; });
    constexpr int Extra = 5;
    // The counter lives in the lambda, so both loops below continue one run of ids: the second
    // begins at MostRows + 1. The addresses repeat after 200 callers.
    auto addOne = [&table, id = 0]() mutable {
        ++id;
        table.addCaller(caller(quint64(id), u"192.0.2.%1"_s.arg(id % 200)));
    };
    for (int n = 0; n < CallerList::MostRows; ++n)
        addOne();
    // Joins the waiting callers now, so that the filling is finished before the spy and the model
    // tester begin to watch.
    table.showWaitingCallers();
    // Watched only from here: it reads the whole table at every change.
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
    for (int n = 0; n < Extra; ++n)
        addOne();
    table.showWaitingCallers();

    QCOMPARE(table.rowCount(), CallerList::MostRows);
    QCOMPARE(table.list().gone(), qint64(Extra));
    QCOMPARE(table.list().callers(), qint64(CallerList::MostRows + Extra));
    // Ids began at 1 and the oldest five are gone, so row 0 holds id 6 and the last row id
    // MostRows + 5.
    QCOMPARE(table.list().row(0).id, quint64(Extra + 1));
    QCOMPARE(table.list().row(CallerList::MostRows - 1).id, quint64(CallerList::MostRows + Extra));
    // Together, and told before they go.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 0);
    QCOMPARE(removed.first().at(2).toInt(), Extra - 1);
    QVERIFY2(table.summary().endsWith(
                 u" The oldest 5 callers are no longer listed; the list keeps the last 10,000."_s),
             qPrintable(table.summary()));
}

void TestCallerList::addressesCountedUpToTheirBound()
{
    CallerList list;
    // The number is spread over three parts of the address so that each is different: 300 gives
    // 10.0.1.44.
    for (int n = 0; n < CallerList::MostAddresses; ++n)
        list.add(
            caller(quint64(n + 1), u"10.%1.%2.%3"_s.arg(n >> 16).arg((n >> 8) & 255).arg(n & 255)));
    QCOMPARE(list.addresses(), CallerList::MostAddresses);
    QVERIFY(!list.addressesBeyondCount());
    // The count is full, but a known address needs no new place, so the mark stays off. Only the
    // new address below sets it.
    list.add(caller(1, u"10.0.0.0"_s)); // seen before
    QVERIFY(!list.addressesBeyondCount());
    list.add(caller(2, u"192.0.2.1"_s));
    QVERIFY(list.addressesBeyondCount());
    QCOMPARE(list.addresses(), CallerList::MostAddresses);
    // Rows and addresses have separate bounds: old rows have gone here while their addresses are
    // still counted.
    QCOMPARE(list.rowCount(), CallerList::MostRows);
    QCOMPARE(list.callers(), qint64(CallerList::MostAddresses + 2));
}

void TestCallerList::summaryCountsCallersAndSilentConnections_data()
{
    QTest::addColumn<QStringList>("addresses"); // one caller from each
    QTest::addColumn<int>("silent");
    QTest::addColumn<QString>("summary");

    // Zero takes the plural, "0 connections"; one takes the singular, as the next row shows.
    QTest::newRow("nobody") << QStringList() << 0
                            << u"No callers since 12:00, and 0 connections that asked nothing"_s;
    QTest::newRow("one of each")
        << QStringList {u"192.0.2.1"_s} << 1
        << u"1 caller from 1 address since 12:00, and 1 connection that asked nothing"_s;
    // The first address comes twice, so three callers make two addresses.
    QTest::newRow("several")
        << QStringList {u"192.0.2.1"_s, u"192.0.2.2"_s, u"192.0.2.1"_s} << 950
        << u"3 callers from 2 addresses since 12:00, and 950 connections that asked nothing"_s;
}

void TestCallerList::summaryCountsCallersAndSilentConnections()
{
    QFETCH(QStringList, addresses);
    QFETCH(int, silent);
    QFETCH(QString, summary);

    CallerTable table([] { return Noon; });
    QSignalSpy changed(&table, &CallerTable::summaryChanged);
    quint64 id = 0;
    for (const QString &address : std::as_const(addresses))
        table.addCaller(caller(++id, address));
    for (int i = 0; i < silent; ++i)
        table.countAskedNothing();
    // The summary counts callers that have joined the list, so those still waiting must join
    // before it is compared.
    table.showWaitingCallers();
    QCOMPARE(table.summary(), summary);
    // The signal must come if anything was counted and must stay away if nothing was, even though
    // showWaitingCallers was called. How often it comes is left open.
    QCOMPARE(changed.isEmpty(), addresses.isEmpty() && silent == 0);
    QCOMPARE(table.rowCount(), int(addresses.size())); // silent connections are no rows
}

void TestCallerList::endingComesToItsRow()
{
    CallerTable table([] { return Noon; });
    table.addCaller(caller(7, u"192.0.2.1"_s));
    CallerEntry answered = caller(8, u"192.0.2.2"_s);
    // A caller may arrive with its ending already known; the row then shows it without a setEnding
    // call.
    answered.ending = CallerEnding::Answered;
    table.addCaller(answered);
    table.showWaitingCallers();
    QCOMPARE(cell(table, 0, CallerTable::EndingColumn), u"being answered"_s);
    QCOMPARE(cell(table, 1, CallerTable::EndingColumn), u"answered"_s);

    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
    table.setEnding(7, CallerEnding::LeftEarly);
    QCOMPARE(cell(table, 0, CallerTable::EndingColumn), u"left before the whole reply"_s);
    QCOMPARE(changed.count(), 1);
    // The change is found by id, not by row: id 7 is row 0. Its signal begins at the ending cell,
    // not at the start of the row.
    QCOMPARE(changed.first().at(0).toModelIndex(), table.index(0, CallerTable::EndingColumn));
    table.setEnding(99, CallerEnding::Answered); // not listed: nothing changes
    QCOMPARE(changed.count(), 1);
}

void TestCallerList::timeShowsTheDateOnOtherDays()
{
    qint64 now = Noon;
    // The clock reads the variable by reference, so setting now later moves the time for this
    // table.
    CallerTable table([&now] { return now; });
    // One hour before noon plus five seconds is 11:00:05.
    table.addCaller(caller(1, u"192.0.2.1"_s, "bob\r\n", Noon - 3600 * 1000 + 5000));
    QCOMPARE(cell(table, 0, CallerTable::TimeColumn), u"11:00:05"_s);
    now = Noon + 24 * 3600 * 1000;
    // The same cell gains the date although the row has not changed: the text is made when it is
    // read, against the clock of that moment.
    QCOMPARE(cell(table, 0, CallerTable::TimeColumn), u"2027-01-15 11:00:05"_s);
    // The summary counts from when the table began, yesterday now.
    QVERIFY2(table.summary().startsWith(u"1 caller from 1 address since 2027-01-15 12:00,"_s),
             qPrintable(table.summary()));
}

void TestCallerList::rowsCopyAsTabSeparatedLines()
{
    CallerTable table([] { return Noon; });
    CallerEntry first = caller(1, u"192.0.2.1"_s, "alice\r\n");
    first.name = u"alice.example.org"_s;
    first.ending = CallerEnding::Answered;
    table.addCaller(first);
    // The tab in this request is copied as ^I, as it is shown, so it cannot be taken for a column
    // separator.
    table.addCaller(caller(2, u"192.0.2.2"_s, "a\tb\r\n"));
    table.addCaller(caller(3, u"192.0.2.3"_s));
    table.showWaitingCallers();
    // In the order of the table, whatever order they were selected in, each row once.
    QCOMPARE(table.rowsAsText({1, 0, 1}), u"12:00:00\talice.example.org\talice\tanswered\n"
                                          u"12:00:00\t192.0.2.2\ta^Ib\tbeing answered\n"_s);
    QCOMPARE(table.rowsAsText({}), QString());
}

// No window is needed, so the test runs without a display. The application object still provides
// the event loop that the batching waits on.
QTEST_GUILESS_MAIN(TestCallerList)
#include "tst_callerlist.moc"
