#include "shell/fingerwindow.h"
#include "shell/watchdialog.h"
#include "shell/watcheddialog.h"

#include "client/planwatcher.h"
#include "client/watchstore.h"
#include "gui/desktopnotifier.h"
#include "pane/outputpane.h"

#include "answeringserver.h"
#include "planserver.h"
#include "shell_windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct RecordedNotifications final : DesktopNotifier
{
    void notify(const QString &title, const QString &text) override
    {
        shown << title + u'|' + text;
        if (serviceMissing)
            reportFailure(u"The name org.freedesktop.Notifications was not provided"_s);
    }
    QStringList shown;
    bool serviceMissing = false;
};

// A window whose watches go by a clock the test moves, fingering a plan server of its own.
struct WatchFixture
{
    WatchFixture()
    {
        fixture.services.fingerPort = server.port();
        fixture.services.notifier = &notifications;
        fixture.services.clock = [this] { return now; };
    }
    FingerWindow &window() { return fixture.window(); }
    QAction *watchAction() { return window().findChild<QAction *>(u"watchAction"_s); }

    // A short finger of bob on the server, run to its end.
    void fingerBob()
    {
        hostBoxOf(window())->setEditText(u"127.0.0.1"_s);
        userBoxOf(window())->setText(u"bob"_s);
        pressShortFinger(window());
        QTRY_VERIFY(!isBusy(window()));
    }

    // File, Watch..., answered with an interval.
    void watch(int minutes)
    {
        QSpinBox *interval = openWatchDialog();
        QVERIFY(interval);
        interval->setValue(minutes);
        window().findChild<WatchDialog *>()->accept();
    }

    // File, Watch...: the dialog's interval box, or nothing when no dialog opened.
    QSpinBox *openWatchDialog()
    {
        emit window().findChild<QMenu *>(u"fileMenu"_s)->aboutToShow();
        if (!watchAction()->isEnabled())
            return nullptr;
        watchAction()->trigger();
        auto *dialog = window().findChild<WatchDialog *>();
        return dialog ? dialog->findChild<QSpinBox *>(u"intervalBox"_s) : nullptr;
    }

    qint64 now = 1'800'000'000'000;
    PlanServer server;
    RecordedNotifications notifications;
    WindowFixture fixture;
};

} // namespace

class TestWatchWindow : public QObject
{
    Q_OBJECT

private slots:
    void watchOffersAFinishedAnswer_data();
    void watchOffersAFinishedAnswer();
    void watchOffersTheIntervalWatchedAt_data();
    void watchOffersTheIntervalWatchedAt();
    void changedAnswerIsLoggedAndSaid();
    void changedBlockFollowsShowColours_data();
    void changedBlockFollowsShowColours();
    void missingNotificationServiceIsSaidOnTheStatusBar();
    void watchesWaitWhileTheWindowIsBusy();
    void fiftyWatchesAreTheMost();
    void watchesSurviveARestart();
    void watchedListChecksAndStops();
};

// Watch... is on, in the File menu and in the pane's context menu, once the user's query has
// ended with an answer; not before any query, not while one runs, not after one failed.
void TestWatchWindow::watchOffersAFinishedAnswer_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("offered");

    QTest::newRow("before-any-query") << u"none"_s << false;
    QTest::newRow("answered") << u"answered"_s << true;
    QTest::newRow("running") << u"running"_s << false;
    QTest::newRow("failed") << u"failed"_s << false;
}

void TestWatchWindow::watchOffersAFinishedAnswer()
{
    QFETCH(QString, query);
    QFETCH(bool, offered);
    WatchFixture watching;
    if (query == u"failed"_s)
        watching.fixture.services.fingerPort = closedLoopbackPort();
    watching.server.holding = query == u"running"_s;
    FingerWindow &window = watching.window();
    if (query == u"running"_s) {
        hostBoxOf(window)->setEditText(u"127.0.0.1"_s);
        pressShortFinger(window);
        QTRY_COMPARE(watching.server.queries.size(), 1);
    } else if (query != u"none"_s) {
        watching.fingerBob();
    }
    emit window.findChild<QMenu *>(u"fileMenu"_s)->aboutToShow();
    QCOMPARE(watching.watchAction()->isEnabled(), offered);
    emit paneOf(window)->contextMenuRequested(QPoint(10, 10), FoundLink());
    auto *menu = window.findChild<QMenu *>(u"paneMenu"_s);
    QVERIFY(menu);
    QCOMPARE(menu->actions().contains(watching.watchAction()), offered);
    menu->close();
}

// Watch... on a query watched already offers the interval it is watched at, so that OK alone
// changes nothing; any other query is offered the default.
void TestWatchWindow::watchOffersTheIntervalWatchedAt_data()
{
    QTest::addColumn<QList<WatchedQuery>>("watches");
    QTest::addColumn<int>("offered");

    const WatchedQuery bob {u"127.0.0.1"_s, u"bob"_s, false, 5};
    const WatchedQuery bobLong {u"127.0.0.1"_s, u"bob"_s, true, 7};
    const WatchedQuery ann {u"127.0.0.1"_s, u"ann"_s, false, 9};
    QTest::newRow("not-watched") << QList<WatchedQuery> {} << 60;
    QTest::newRow("watched") << QList<WatchedQuery> {ann, bob} << 5;
    QTest::newRow("others-only") << QList<WatchedQuery> {ann, bobLong} << 60;
}

void TestWatchWindow::watchOffersTheIntervalWatchedAt()
{
    QFETCH(QList<WatchedQuery>, watches);
    QFETCH(int, offered);
    WatchFixture watching;
    FingerWindow &window = watching.window();
    for (const WatchedQuery &watch : watches)
        watcherOf(window)->add(watch);
    watching.fingerBob();
    QSpinBox *interval = watching.openWatchDialog();
    QVERIFY(interval);
    QCOMPARE(interval->value(), offered);
    window.findChild<WatchDialog *>()->accept();
    QCOMPARE(watcherOf(window)->entries().size(), watches.size() + (offered == 60 ? 1 : 0));
    QCOMPARE(watcherOf(window)->intervalOf({u"127.0.0.1"_s, u"bob"_s, false, 0}), offered);
}

// The answer the user saw is the first kept; the watch finds it changed and logs the block in
// the pane, says it on the status line and on the desktop. The same answer again shows nothing.
void TestWatchWindow::changedAnswerIsLoggedAndSaid()
{
    WatchFixture watching;
    FingerWindow &window = watching.window();
    watching.fingerBob();
    watching.watch(5);
    QCOMPARE(window.statusText(), u"Watching bob@127.0.0.1 every 5 minutes"_s);
    QCOMPARE(watcherOf(window)->entries().size(), 1);
    QCOMPARE(watcherOf(window)->entries().constFirst().query,
             (WatchedQuery {u"127.0.0.1"_s, u"bob"_s, false, 5}));

    watching.server.answer = "Login: bob\r\nPlan:\r\nlunch\r\n";
    watching.now += 5 * WatchSchedule::Minute;
    watcherOf(window)->poll();
    const QString shown = u"Login: bob\r\nPlan:\r\nnone\r\n"_s;
    const QString at = QDateTime::fromMSecsSinceEpoch(watching.now).toString(u"HH:mm"_s);
    const QString block =
        u"[bob@127.0.0.1 changed at %1]\r\n Login: bob\r\n Plan:\r\n-none\r\n+lunch\r\n"_s.arg(at);
    QTRY_COMPARE(paneOf(window)->text(), shown + block);
    QCOMPARE(window.statusText(), u"bob@127.0.0.1 changed at %1"_s.arg(at));
    QCOMPARE(watching.notifications.shown, QStringList {u"Finger Wumble|bob@127.0.0.1 changed"_s});
    QVERIFY(!isBusy(window));

    window.setStatusText(u"ready"_s);
    watching.now += 5 * WatchSchedule::Minute;
    watcherOf(window)->poll();
    QTRY_COMPARE(watching.server.queries.size(), 3);
    QTRY_COMPARE(watcherOf(window)->status(watcherOf(window)->entries().constFirst().id).state,
                 PlanWatcher::State::Unchanged);
    QCOMPARE(paneOf(window)->text(), shown + block);
    QCOMPARE(window.statusText(), u"ready"_s);
    QCOMPARE(watching.notifications.shown.size(), 1);
}

// Without a notification service the status bar says so for a while; the status line keeps
// what it said.
void TestWatchWindow::missingNotificationServiceIsSaidOnTheStatusBar()
{
    WatchFixture watching;
    watching.notifications.serviceMissing = true;
    FingerWindow &window = watching.window();
    watching.fingerBob();
    watching.watch(5);
    watching.server.answer = "Login: bob\r\nPlan:\r\nlunch\r\n";
    watching.now += 5 * WatchSchedule::Minute;
    watcherOf(window)->poll();
    QTRY_COMPARE(watching.notifications.shown.size(), 1);
    QCOMPARE(window.statusBar()->currentMessage(),
             u"No desktop notification could be shown: The name "
             "org.freedesktop.Notifications was not provided"_s);
    QVERIFY(window.statusText().startsWith(u"bob@127.0.0.1 changed at "_s));
}

// The window's busy state, the user's query, holds every fetch back.
// A changed block shows as the same answer would in a query: with Show Colours on as it is when
// the block is shown, its lines in their colours and no escapes in caret notation, and the pane
// back in its own style after it; with Show Colours off, the escapes as caret notation.
void TestWatchWindow::changedBlockFollowsShowColours_data()
{
    QTest::addColumn<bool>("colours");
    QTest::newRow("colours-on") << true;
    QTest::newRow("colours-off") << false;
}

void TestWatchWindow::changedBlockFollowsShowColours()
{
    QFETCH(bool, colours);
    WatchFixture watching;
    FingerWindow &window = watching.window();
    watching.server.answer = "Login: bob\r\nPlan: \x1b[31mnone\r\n";
    watching.fingerBob();
    watching.watch(5);
    // Turned on after the answer was shown: the block follows the menu as it is now.
    window.findChild<QAction *>(u"showColoursAction"_s)->setChecked(colours);

    watching.server.answer = "Login: bob\r\nPlan: \x1b[31mlunch\r\n";
    watching.now += 5 * WatchSchedule::Minute;
    watcherOf(window)->poll();
    const PaneText &pane = paneOf(window)->paneText();
    QTRY_VERIFY(pane.text().contains(u"changed at"_s));
    paneOf(window)->appendLine(u"[Being fingered by 127.0.0.1]"_s);
    const QString text = pane.text();
    const QString added = colours ? u"+Plan: lunch\r\n"_s : u"+Plan: ^[[31mlunch\r\n"_s;
    QVERIFY2(text.endsWith(added + u"[Being fingered by 127.0.0.1]\r\n"_s), qPrintable(text));
    const qsizetype lunch = text.lastIndexOf(u"lunch"_s);
    const TextStyle red {0xCD0000, TextStyle::NoColour, false};
    QCOMPARE(pane.styleAt(lunch).style == red, colours);
    QCOMPARE(pane.styleAt(lunch).length, colours ? 5 : pane.length() - pane.styleAt(lunch).start);
    QVERIFY(pane.styleAt(text.lastIndexOf(u"+Plan"_s)).style.isPlain());
    QVERIFY(pane.styleAt(text.lastIndexOf(u"[Being"_s)).style.isPlain());
}

void TestWatchWindow::watchesWaitWhileTheWindowIsBusy()
{
    WatchFixture watching;
    FingerWindow &window = watching.window();
    setBusy(window, true);
    watcherOf(window)->add({u"127.0.0.1"_s, u"bob"_s, false, 5});
    QTest::qWait(200);
    QVERIFY(watching.server.queries.isEmpty());
    setBusy(window, false);
    QTRY_COMPARE(watching.server.queries, QByteArrayList {"bob\r\n"});
}

// Past fifty watches a box says so, and the list stays as it was.
void TestWatchWindow::fiftyWatchesAreTheMost()
{
    WatchFixture watching;
    FingerWindow &window = watching.window();
    watching.fingerBob();
    for (int i = 0; i < WatchSchedule::MostWatches; ++i)
        watcherOf(window)->add({u"127.0.0.1"_s, u"user%1"_s.arg(i), false, 60});
    watching.watch(60);
    QCOMPARE(watcherOf(window)->entries().size(), WatchSchedule::MostWatches);
    QCOMPARE(watching.fixture.boxes.shown.size(), 1);
    QVERIFY(watching.fixture.boxes.shown[0].text.startsWith(
        u"You are watching 50 queries, the most there can be."_s));
}

// The list comes back at the next start, and is stored again at exit.
void TestWatchWindow::watchesSurviveARestart()
{
    const QList<WatchedQuery> watches = {{u"example.org"_s, u"bob"_s, true, 15},
                                         {u"plan.example"_s, QString(), false, 1440}};
    WatchFixture watching;
    watching.fixture.services.fingerPort = closedLoopbackPort();
    writeWatchList(watching.fixture.settings, watches);
    FingerWindow &window = watching.window();
    QCOMPARE(watcherOf(window)->queries(), watches);
    watcherOf(window)->remove(watcherOf(window)->entries().constFirst().id);
    window.exitProgram();
    QCOMPARE(readWatchList(QSettingsStore(watching.fixture.settings.fileName())),
             QList<WatchedQuery> {watches.at(1)});
}

// File, Watched...: each watch with how its last check went; Check Now and Stop act on the
// one selected.
void TestWatchWindow::watchedListChecksAndStops()
{
    WatchFixture watching;
    FingerWindow &window = watching.window();
    watching.fingerBob();
    watching.watch(1);
    QCOMPARE(window.statusText(), u"Watching bob@127.0.0.1 every minute"_s);
    window.findChild<QAction *>(u"watchedAction"_s)->trigger();
    auto *dialog = window.findChild<WatchedDialog *>();
    QVERIFY(dialog);
    auto *list = dialog->findChild<QListWidget *>(u"watchList"_s);
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().startsWith(u"bob@127.0.0.1, every 1 min: answer kept at "_s));

    dialog->findChild<QPushButton *>(u"checkNowButton"_s)->click();
    QTRY_VERIFY(list->item(0)->text().contains(u": unchanged at "_s));
    QCOMPARE(watching.server.queries.size(), 2);

    dialog->findChild<QPushButton *>(u"stopButton"_s)->click();
    QCOMPARE(list->count(), 0);
    QVERIFY(watcherOf(window)->entries().isEmpty());
    QVERIFY(!dialog->findChild<QPushButton *>(u"stopButton"_s)->isEnabled());
}

QTEST_MAIN(TestWatchWindow)
#include "tst_watchwindow.moc"
