/*
 * Runs FingerWindow over real loopback sockets and checks what the user sees of the finger server:
 * the status bar's indicator, the pane's lines, the callers window and the desktop notifications.
 * A test fills in the fixture's services before its first fixture.window() call, as the window
 * starts its server with them. fingerOnce() then plays a remote caller, and the QTRY_ macros run
 * the event loop until the expected state shows. One test leaves the main window out and feeds a
 * CallerTable by hand, so that it decides when callers arrive.
 */
#include "shell/callerswindow.h"
#include "shell/fingerwindow.h"

#include "gui/desktopnotifier.h"
#include "pane/outputpane.h"
#include "server/callertable.h"
#include "server/fingerserver.h"

#include "server_fingercaller.h"
#include "shell_windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The finger server as the main window shows it: whether it serves, the port coming free, who
// fingered the user and the desktop told of them.
class TestServerView : public QObject
{
    Q_OBJECT

private slots:
    void indicatorTellsWhetherTheServerServes_data();
    void indicatorTellsWhetherTheServerServes();
    void portThatComesFreeIsServedAndSaid();
    void callersOutliveTheQueriesThatClearThePane();
    void callersWindowFollowsTheEndOnlyFromThere();
    void notifyWhenFingeredIsKeptAndTellsEachCaller();
};

namespace {

// Keeps each notification as one "title|text" string, so that a test compares a single value. The
// services hold a plain pointer to it, so it must be declared before the fixture and outlive the
// window.
struct RecordedNotifications final : DesktopNotifier
{
    void notify(const QString &title, const QString &text) override
    {
        shown << title + u'|' + text;
    }
    QStringList shown;
};

// Looks the label up by its object name and gives null when no child of the status bar bears it.
QLabel *indicator(FingerWindow &window)
{
    return window.statusBar()->findChild<QLabel *>(u"serverIndicator"_s);
}

QAction *item(FingerWindow &window, const char *name)
{
    return window.findChild<QAction *>(QString::fromLatin1(name));
}

} // namespace

void TestServerView::indicatorTellsWhetherTheServerServes_data()
{
    QTest::addColumn<QString>("occupied"); // "", "port" or "address"
    // %1 stays open here, as the port is known only once the test runs.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");

    QTest::newRow("serving") << QString() << u"Serving on port %1"_s
                             << u"Callers get your profile (Setup, Server); File, Callers... "
                                "lists them."_s;
    // In both failing rows the reason has two lines: the bare error, which the pane repeats, and
    // advice for the tooltip.
    QTest::newRow("port held by another program")
        << u"port"_s << u"Not serving on port %1"_s
        << u"The bound address is already in use\nAnother program holds the port; it is asked "
           "for again every 15 seconds."_s;
    QTest::newRow("address not on this machine")
        << u"address"_s << u"Not serving on port %1"_s
        << u"The address is not available\nSee \"Port 79 for a normal user\" in the README."_s;
}

void TestServerView::indicatorTellsWhetherTheServerServes()
{
    QFETCH(QString, occupied);
    QFETCH(QString, text);
    QFETCH(QString, reason);

    QTcpServer occupant;
    WindowFixture fixture;
    if (occupied == u"port"_s) {
        // Port 0 lets the system pick a free port. The occupant holds it to the end of the test,
        // so the window's own bind must fail.
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        fixture.services.listenPort = occupant.serverPort();
    } else if (occupied == u"address"_s) {
        // A documentation address that no machine should have, so that the bind fails for its
        // address whatever the port.
        fixture.services.listenAddress = QHostAddress(u"192.0.2.1"_s);
        fixture.services.listenPort = 7979;
    }
    FingerWindow &window = fixture.window();
    QLabel *shown = indicator(window);
    QVERIFY(shown);
    // A serving window is asked which port it got; one that failed has none, so the configured
    // port is expected in its text.
    const quint16 port =
        occupied.isEmpty() ? serverOf(window)->serverPort() : fixture.services.listenPort;
    QCOMPARE(shown->text(), text.arg(port));
    QCOMPARE(shown->toolTip(), reason);
    QCOMPARE(shown->accessibleDescription(), reason);
    // Its name is its text, so that a screen reader hears it change.
    QVERIFY(shown->accessibleName().isEmpty());
    // The pane's start-up line gives the same reason.
    if (!occupied.isEmpty()) {
        // section() keeps the first line alone: "The address is not available\nSee ..." gives "The
        // address is not available", and the line end after it shows that the pane leaves the
        // advice out.
        QVERIFY2(paneOf(window)->text().contains(u"Finger Server could not start: "_s
                                                 + reason.section(u'\n', 0, 0) + u"\r\n"_s),
                 qPrintable(paneOf(window)->text()));
    }
    // Both texts fit, whichever shows, and it stands right of the status line.
    const QFontMetrics metrics(shown->font());
    // The longer text is measured in the serving row too, so the room must be there before the
    // text changes.
    QVERIFY(shown->width() >= metrics.horizontalAdvance(u"Not serving on port %1"_s.arg(port)));
    // Equal limits mean a fixed width: a change of text cannot push the status line about.
    QCOMPARE(shown->minimumWidth(), shown->maximumWidth());
    // Positions count only once the window is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QLabel *status = window.statusBar()->findChild<QLabel *>(u"statusLabel"_s);
    QVERIFY(status->geometry().right() < shown->geometry().left());
    QCOMPARE(window.statusText(), u"Finger Wumble is ready for action!"_s);
}

// A copy that waited for the port serves, once it is free, as one that had it from the start.
void TestServerView::portThatComesFreeIsServedAndSaid()
{
    // Held by pointer so that reset() can free the port in the middle of the test.
    auto occupant = std::make_unique<QTcpServer>();
    QVERIFY(occupant->listen(QHostAddress::LocalHost, 0));
    const quint16 port = occupant->serverPort();
    WindowFixture fixture;
    fixture.services.listenPort = port;
    FingerWindow &window = fixture.window();
    ServerTimeouts timeouts;
    // At the usual 15 seconds the retry would come after the QTRY_ macros have given up, which
    // they do after five.
    timeouts.portRetry = 100ms;
    serverOf(window)->setTimeouts(timeouts);
    QCOMPARE(indicator(window)->text(), u"Not serving on port %1"_s.arg(port));
    // Leaves the pane in the middle of a line; the notice must then start a line of its own.
    paneOf(window)->appendArrival(ArrivedText(u"an answer without its line end"_s));

    occupant.reset();
    QTRY_COMPARE(indicator(window)->text(), u"Serving on port %1"_s.arg(port));
    QVERIFY2(
        paneOf(window)->text().endsWith(
            u"an answer without its line end\r\n[Finger Server ready: port %1 came free]\r\n"_s.arg(
                port)),
        qPrintable(paneOf(window)->text()));
    QCOMPARE(window.statusText(), u"Finger Wumble is ready for action!"_s);
    // The indicator is only a text; an answered query shows that the port really serves.
    QCOMPARE(fingerOnce(port, "bob\r\n"), "Finger Wumble Server v1.0\r\n"_ba);
    QTRY_VERIFY(paneOf(window)->text().contains(u"came free]\r\nBeing fingered by "_s));
}

void TestServerView::callersOutliveTheQueriesThatClearThePane()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    const quint16 port = serverOf(window)->serverPort();
    // Each query is answered before the next is sent, which fixes the order of the rows: alice in
    // row 0, carol in row 1.
    for (const QByteArray &query : {"alice\r\n"_ba, "/W carol\r\n"_ba})
        QCOMPARE(fingerOnce(port, query), "Finger Wumble Server v1.0\r\n"_ba);
    // Both lines must be in the pane before it is cleared; one that came later would spoil the
    // count of 1 below.
    QTRY_COMPARE(paneOf(window)->text().count(u"Being fingered by"_s), 2);

    // A query clears the pane; the callers stay. This one fingers the window's own server, so
    // the pane then holds its line alone.
    hostBoxOf(window)->setEditText(u"127.0.0.1:%1"_s.arg(port));
    pressShortFinger(window);
    QTRY_VERIFY(!isBusy(window));
    QTRY_COMPARE(paneOf(window)->text().count(u"Being fingered by"_s), 1);

    // Emitted as if the menu were opened, without popping it up, so that whatever is brought up to
    // date at that moment is so before the item is read.
    emit window.findChild<QMenu *>(u"fileMenu"_s)->aboutToShow();
    QAction *callers = item(window, "callersAction");
    QVERIFY(callers->isEnabled());
    callers->trigger();
    auto *shown = window.findChild<CallersWindow *>();
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QVERIFY(!shown->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    const QAbstractItemModel *table = shown->view()->model();
    // The query above was a caller too.
    QTRY_COMPARE(table->rowCount(), 3);
    const auto cell = [table](int row, int column) {
        return table->data(table->index(row, column)).toString();
    };
    QCOMPARE(cell(0, CallerTable::RequestColumn), u"alice"_s);
    QCOMPARE(cell(1, CallerTable::RequestColumn), u"/W carol"_s);
    for (int row = 0; row < 3; ++row)
        QTRY_COMPARE(cell(row, CallerTable::EndingColumn), u"answered"_s);
    // Loopback shows as a number or a name, depending on the machine's lookup; the clipboard check
    // below takes whichever stands here.
    const QString name = cell(0, CallerTable::CallerColumn);
    QVERIFY2(name == u"127.0.0.1"_s || name == u"localhost"_s, qPrintable(name));
    QTRY_VERIFY2(shown->findChild<QLabel *>(u"callersSummary"_s)
                     ->text()
                     .startsWith(u"3 callers from 1 address since "_s),
                 qPrintable(shown->findChild<QLabel *>(u"callersSummary"_s)->text()));

    // Ctrl+C copies whole rows; with none selected the clipboard keeps what it held.
    fixture.clipboard.setText(u"kept"_s);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    shown->view()->setFocus();
    QTest::keyClick(shown->view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.text(), u"kept"_s);
    shown->view()->selectRow(1);
    // Row 1 is carol's: time, caller, request and ending, joined by tabs and closed by a line end.
    // The caller's name may come from row 0, as both called from this machine.
    QTest::keyClick(shown->view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.text(),
             u"%1\t%2\t/W carol\tanswered\n"_s.arg(cell(1, CallerTable::TimeColumn), name));

    // Opened again, it is the same window.
    callers->trigger();
    QCOMPARE(window.findChildren<CallersWindow *>().size(), 1);
}

// New callers scroll the list only while it shows its end; a selection and the rows in sight
// stay on their callers as the oldest go.
void TestServerView::callersWindowFollowsTheEndOnlyFromThere()
{
    CallerTable callers([] { return QDateTime::currentMSecsSinceEpoch(); });
    SystemClipboard clipboard;
    CallersWindow window(callers, clipboard);
    // Low enough that 100 rows do not fit; without a range to scroll the test would show nothing.
    window.resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView *view = window.view();
    quint64 id = 0;
    const auto addCallers = [&](int count) {
        for (int n = 0; n < count; ++n) {
            CallerEntry caller;
            // Ids count from 1, so row n holds id n + 1 until the first row goes.
            caller.id = ++id;
            caller.address = u"192.0.2.%1"_s.arg(id % 250);
            caller.name = caller.address;
            caller.request = "bob\r\n";
            callers.addCaller(caller);
        }
        // Brings the added callers into the table at once, so that the checks after a call need
        // not wait.
        callers.showWaitingCallers();
    };
    // Rows move up when the oldest go, ids do not; so callers are compared by id.
    const auto idOf = [&callers](const QModelIndex &index) {
        return callers.list().row(index.row()).id;
    };
    const auto topId = [&] { return idOf(view->indexAt(QPoint(0, 0))); };
    QScrollBar *bar = view->verticalScrollBar();

    addCallers(100);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // With a maximum of 0 the comparison above would hold for a list that never scrolled.
    QVERIFY(bar->maximum() > 0);
    addCallers(5);
    QTRY_COMPARE(bar->value(), bar->maximum()); // followed

    // Row 20 at the top takes the view away from its end. Row 49 holds id 50, which the last check
    // asks for.
    view->scrollTo(callers.index(20, 0), QAbstractItemView::PositionAtTop);
    view->selectRow(49);
    // Read after selectRow(), which may itself scroll the view to the row it selects.
    const quint64 shownFirst = topId();
    addCallers(5);
    QCOMPARE(topId(), shownFirst); // stayed
    QVERIFY(bar->value() < bar->maximum());

    // Full: the oldest go, and what the user looks at stays.
    addCallers(CallerList::MostRows - callers.rowCount());
    view->scrollTo(view->model()->index(40, 0), QAbstractItemView::PositionAtTop);
    const quint64 shown = topId();
    // Ids 1 to 3 go, all above the rows in sight. The selected caller, id 50, moves from row 49 to
    // row 46 and must still be the one selected.
    addCallers(3);
    QCOMPARE(callers.list().gone(), qint64(3));
    QCOMPARE(topId(), shown);
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(idOf(selected.first()), quint64(50));
}

void TestServerView::notifyWhenFingeredIsKeptAndTellsEachCaller()
{
    RecordedNotifications notifications;
    WindowFixture fixture;
    fixture.services.notifier = &notifications;
    {
        FingerWindow &window = fixture.window();
        QAction *notify = item(window, "notifyAction");
        QVERIFY(notify->isCheckable());
        QVERIFY(!notify->isChecked()); // off until asked for
        const quint16 port = serverOf(window)->serverPort();
        fingerOnce(port, "bob\r\n");
        // Waits until the caller has been dealt with; before that an empty list of notifications
        // would mean nothing.
        QTRY_VERIFY(paneOf(window)->text().contains(u"Being fingered by"_s));
        QCOMPARE(notifications.shown, QStringList());

        notify->setChecked(true);
        fingerOnce(port, "bob\r\n");
        QTRY_COMPARE(notifications.shown.size(), 1);
        QVERIFY2(notifications.shown.first() == u"Finger Wumble|Fingered by 127.0.0.1"_s
                     || notifications.shown.first() == u"Finger Wumble|Fingered by localhost"_s,
                 qPrintable(notifications.shown.first()));
        // The window is closed and gone before the file is read, so that what it stores is there.
        window.close();
        fixture.created.reset();
    }
    QSettings stored(fixture.settings.fileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(u"Server/Notify When Fingered"_s).toString(), u"true"_s);
    // A new store on the same file: the second window gets the setting from the disk, not from
    // what the first store still holds.
    QSettingsStore reread(fixture.settings.fileName());
    fixture.services.settings = &reread;
    QVERIFY(item(fixture.window(), "notifyAction")->isChecked());
}

QTEST_MAIN(TestServerView)
#include "tst_serverview.moc"
