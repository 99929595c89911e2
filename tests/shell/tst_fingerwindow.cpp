/*
 * Takes the main window through whole sessions: start-up lines, finger queries, menus and keys,
 * saving, printing and PDF export, the pages of earlier answers, and what comes back after a
 * restart. A WindowFixture holds the settings, clipboard, message boxes, page opener and services,
 * and builds the window when window() is first called, so services and stored settings are set
 * before that call. Dropping fixture.created and calling window() again acts as a restart on the
 * same settings. Queries go to an AnsweringServer on loopback or to a closed port there, and the
 * tests wait until the window is no longer busy before they read the outcome. Actions, menus and
 * most widgets are found by object name, so those names are part of what is tested.
 */
#include "shell/aboutbox.h"
#include "shell/fingerwindow.h"

#include "client/fingerquery.h"
#include "export/pdfexport.h"
#include "gui/twips.h"
#include "mail/maker.h"
#include "mail/sendform.h"
#include "pane/outputpane.h"
#include "pane/panetext.h"
#include "profile/profilestore.h"
#include "server/fingerserver.h"
#include "shell/fingerserversetup.h"

#include "answeringserver.h"
#include "pdftext.h"
#include "scriptedpeernames.h"
#include "server_fingercaller.h"
#include "shell_windowfixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

// Searches all the window's descendants and gives null for a name it does not find, so a renamed
// action has to be renamed in these tests too.
static QAction *item(FingerWindow &window, const char *name)
{
    return window.findChild<QAction *>(QString::fromLatin1(name));
}

// Opens a top menu the way a click or its access key does: its rule runs first.
static void openMenu(FingerWindow &window, const char *name)
{
    QMenu *menu = window.findChild<QMenu *>(QString::fromLatin1(name));
    QVERIFY(menu);
    // Only the signal is sent and no menu pops up. The rules connected to it run, and no popup
    // takes the keyboard from the test.
    emit menu->aboutToShow();
}

// A real key goes to the focus widget of the active window: make the box that widget.
static bool giveFocus(QWidget *box)
{
    QWidget *window = box->window();
    window->activateWindow();
    // hasFocus() is true only in the active window, so setting the focus before the activation has
    // arrived would not be enough.
    if (!QTest::qWaitForWindowActive(window))
        return false;
    box->setFocus();
    // Gives false when the focus does not come in time; callers put the call in QVERIFY so that no
    // key goes to the wrong widget.
    return QTest::qWaitFor([box] { return box->hasFocus(); });
}

// The key takes the way of a typed one: shortcuts and access keys are matched first, and only then
// does the focus widget get it.
static void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

// The letters marked with "&" in the captions a window shows itself: its menu bar's titles,
// its buttons, labels and frames. Items inside a menu have keys of their own once it is open.
static QStringList accessKeys(const QWidget *window)
{
    QStringList captions;
    // The titles in a menu bar are actions and not widgets, so the search for widgets below would
    // miss them.
    for (const QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        for (const QAction *action : bar->actions())
            captions << action->text();
    }
    // Hidden widgets are found as well, so a caption that shows only at times still has its key
    // counted.
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            captions << button->text();
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            captions << label->text();
        else if (const auto *frame = qobject_cast<const QGroupBox *>(widget))
            captions << frame->title();
    }
    QStringList keys;
    for (const QString &caption : std::as_const(captions)) {
        // "Sh&ort Finger" gives Alt+O. A caption without a marked letter gives an empty sequence
        // and adds nothing; keys that occur twice stay twice, for the caller to count.
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty())
            keys << key.toString();
    }
    return keys;
}

// A slot ending in _data gives its rows to the slot named without that ending, and runs before it.
// Each test builds its own WindowFixture, so no test relies on what another one left.
class TestFingerWindow : public QObject
{
    Q_OBJECT

private slots:
    void startupLines_data();
    void startupLines();
    void emptyHostIsRefused();
    void queryRunsOnceAtATime();
    void failureReasonFollowsThePartialAnswer_data();
    void failureReasonFollowsThePartialAnswer();
    void answerIsBoundedByWhatThePaneHolds();
    void enterStartsShortFinger_data();
    void enterStartsShortFinger();
    void hostBoxQueriesWhatIsTyped_data();
    void hostBoxQueriesWhatIsTyped();
    void hostBoxTakesAPort_data();
    void hostBoxTakesAPort();
    void unclearPortSendsNothing_data();
    void unclearPortSendsNothing();
    void hostShownAtStartIsSelected();
    void statusLineShowsPlainText();
    void paneFillsWindowOnResize();
    void escapeCancelsRunningQuery_data();
    void escapeCancelsRunningQuery();
    void hostShownWithControlsVisible_data();
    void hostShownWithControlsVisible();
    void windowIsCentredByItsOuterSize();

    void serverAnswersAndLogsCallers();
    void callerLineWaitsForItsName();
    void serverThatCannotListenIsReported();
    void historyAndProfileSurviveRestart();
    void deletedHostStaysGoneAfterRestart();
    void zoomAndSizeSurviveRestart();
    void exitTellsOnlyRealStoreFailures_data();
    void exitTellsOnlyRealStoreFailures();
    void callersAnsweredWhileSetupIsOpen();
    void showColoursHoldsForAnswersStartedAfterwards();

    void menuRules_data();
    void menuRules();
    void copyAndSelectAllUseExactPaneText();
    void shortcutsActOnThePaneAsItIs();
    void accessKeysAreUnique_data();
    void accessKeysAreUnique();
    void accessKeysOpenMenuAndStartQuery();
    void saveAndPrintTakeThePane();
    void logWriteHoldsQueriesOff();
    void windowClosedWhilePrinting();
    void saveAndPrintFailuresAreShown_data();
    void saveAndPrintFailuresAreShown();
    void printShowsThePanesLines_data();
    void printShowsThePanesLines();
    void exportAsPdfWritesThePanesPages();
    void noPrinterBoxOffersExportAsPdf();
    void boundedPaneIsWhatIsCopiedAndSaved();
    void webItemsOpenTheirPages_data();
    void webItemsOpenTheirPages();
    void unopenedPageIsSaid();
    void unopenedLookAlikeAddressShowsBothForms();
    void aboutBoxOpensModally();
    void backAndForwardGoThroughTheAnswers();
    void oldestAnswersGoSaidOnce();
};

// clang-format off
void TestFingerWindow::startupLines_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    // Only an address that is empty or all blanks is replaced by 127.0.0.1. One with any text in
    // it is shown exactly, blanks included.
    QTest::newRow("empty") << "" << "127.0.0.1";
    QTest::newRow("three-blanks") << "   " << "127.0.0.1";
    QTest::newRow("real") << "192.0.2.7" << "192.0.2.7";
    QTest::newRow("blanks-kept-around-real") << " 192.0.2.7 " << " 192.0.2.7 ";
}
// clang-format on

void TestFingerWindow::startupLines()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    // The last value, 1023.5, must come out as 1024: the number of sockets is rounded to a whole
    // one, not cut.
    WindowFixture fixture(
        {address, QStringLiteral("testhost"), QStringLiteral("Qt sockets"), 1023.5});
    FingerWindow &window = fixture.window();

    const QString text = paneOf(window)->text();
    // Only the start is compared, since the server's own line about its start follows and depends
    // on how listening went.
    QVERIFY2(text.startsWith(QStringLiteral("Local Address: ") + shown
                             + QStringLiteral("\r\n"
                                              "Local Hostname: testhost\r\n"
                                              "Winsock: Qt sockets\r\n"
                                              "Max Sockets Available: 1024\r\n"
                                              "\r\n"
                                              "Finger Client Ready!\r\n"
                                              "Starting Finger Server\r\n")),
             qPrintable(text));
    QCOMPARE(window.statusText(), QStringLiteral("Finger Wumble is ready for action!"));
    QVERIFY(!isBusy(window));
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("shortButton"))->isEnabled());
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("longButton"))->isEnabled());
}

// A missing host is told twice, in a warning box and in the status line, and no query starts.
void TestFingerWindow::emptyHostIsRefused()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    hostBoxOf(window)->setEditText(QString());
    userBoxOf(window)->setFocus();

    pressLongFinger(window);

    QCOMPARE(fixture.boxes.shown.size(), 1);
    QCOMPARE(fixture.boxes.shown[0].text, QStringLiteral("Please enter a Host name"));
    QCOMPARE(fixture.boxes.shown[0].style, BoxStyle::Warning);
    QCOMPARE(fixture.boxes.shown[0].title, QStringLiteral("Finger Wumble"));
    QCOMPARE(window.statusText(), QStringLiteral("Please enter a Host name"));
    QVERIFY(!isBusy(window));
    // The start-up lines are gone even so: pressing the button empties the pane also when the host
    // is refused.
    QVERIFY(paneOf(window)->isEmpty());
}

void TestFingerWindow::queryRunsOnceAtATime()
{
    // The answer comes in two pieces, the second with LF alone, so the joining of pieces and the
    // handling of line ends are both covered.
    AnsweringServer server({"Login: bob\r\n", "Plan:\nnone\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1"));
    userBoxOf(window)->setText(QStringLiteral("bob"));

    // Connecting goes on in the event loop, so right after the press the window is busy and the
    // pane is still empty.
    pressShortFinger(window);
    QVERIFY(isBusy(window));
    QVERIFY(paneOf(window)->isEmpty());
    pressLongFinger(window); // refused while the first runs: nothing changes
    QCOMPARE(window.statusText(), QStringLiteral("Connecting to 127.0.0.1"));

    QTRY_VERIFY(!isBusy(window));
    // The refused long query would have sent "/w bob". A single "bob" shows that it never reached
    // the wire, not even afterwards.
    QCOMPARE(server.received, QByteArray("bob\r\n"));
    // The LF between "Plan:" and "none" stays as it came, while the one that ends the answer comes
    // out as CR LF.
    QCOMPARE(paneOf(window)->text(), QStringLiteral("Login: bob\r\nPlan:\nnone\r\n"));
    QCOMPARE(window.statusText(), QStringLiteral("Finger Wumble Finger Client 1.0"));
}

// Bytes that each show as four characters are cut by what the pane holds for them.
// A failure's reason stands on a line of its own after whatever arrived, in brackets; the
// status line keeps its text.
void TestFingerWindow::failureReasonFollowsThePartialAnswer_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QString>("shown");
    // The text stops in the middle of a line, so a line end is put in before the reason. In the
    // rows below the pane is already at the start of a line and gets none.
    QTest::newRow("inside-a-line") << QByteArrayList {"Login: bob\r\nPlan: half a li"}
                                   << "Login: bob\r\nPlan: half a li\r\n"
                                      "[Connection reset by peer]\r\n";
    QTest::newRow("after-a-line-end")
        << QByteArrayList {"Login: bob\r\n"} << "Login: bob\r\n[Connection reset by peer]\r\n";
    QTest::newRow("before-any-text") << QByteArrayList {} << "[Connection reset by peer]\r\n";
}

void TestFingerWindow::failureReasonFollowsThePartialAnswer()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, shown);
    AnsweringServer server(pieces);
    // The server breaks the connection off instead of closing it, so the query ends in an error
    // after part of the answer has arrived.
    server.setEnding(AnsweringServer::Ending::Reset);
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    paneOf(window)->clear(); // the start-up lines
    hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1"));

    pressShortFinger(window);
    QTRY_VERIFY(!isBusy(window));
    QCOMPARE(paneOf(window)->text(), shown);
    // The status line says the same as for a host that was never reached; only the pane tells that
    // the connection broke later.
    QCOMPARE(window.statusText(), QStringLiteral("Error trying to connect to 127.0.0.1"));
}

void TestFingerWindow::answerIsBoundedByWhatThePaneHolds()
{
    // The byte 0x85 shows as "M-^E", four characters. The 90000 bytes sent would therefore fill
    // 360000 characters.
    const QByteArray c1(30000, '\x85');
    AnsweringServer server({c1, c1, c1});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    auto *query = window.findChild<FingerQuery *>();
    QVERIFY(query);
    // The limit counts characters and is no multiple of four on purpose. 40002 / 4 is 10000 and a
    // half, so 10000 bytes are kept and 40000 characters shown; the last two places stay free, so
    // no byte is shown in part.
    query->setAnswerLimit(40002);
    hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1"));

    pressShortFinger(window);
    QTRY_VERIFY(!isBusy(window));
    QCOMPARE(window.statusText(), QStringLiteral("Answer from 127.0.0.1 cut after 10000 bytes"));
    const PaneText &held = paneOf(window)->paneText();
    QCOMPARE(held.length(), 40000);
    // The query's own count must agree with what the pane holds, since the limit is kept by that
    // count.
    QCOMPARE(held.length(), query->answerCharacters());
    // The last eight characters, from 39992 to 39999, are two whole bytes as shown, so the cut did
    // not split one.
    QCOMPARE(held.substring(39992, 8), QStringLiteral("M-^EM-^E"));
}

void TestFingerWindow::enterStartsShortFinger_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("host-box") << "hostCombo" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("host-box-shift")
        << "hostCombo" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    // Qt has two key codes here: Key_Return for the main key and Key_Enter for the one on the
    // keypad. Both must start the query.
    QTest::newRow("host-box-keypad")
        << "hostCombo" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("user-box") << "userEdit" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
}

void TestFingerWindow::enterStartsShortFinger()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WindowFixture fixture;
    // Nothing listens on this port, so the query fails by itself and the test needs no server.
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1"));
    // A conditional needs one common type, and the two boxes are of different classes, hence the
    // cast to QWidget.
    QVERIFY(giveFocus(box == QLatin1String("hostCombo") ? static_cast<QWidget *>(hostBoxOf(window))
                                                        : userBoxOf(window)));

    pressKey(key, modifiers);
    // Busy must be set before the key press returns. It is what makes the second press below do
    // nothing.
    QVERIFY(isBusy(window));
    pressKey(key, modifiers); // consumed while busy, starts nothing
    QTRY_COMPARE(window.statusText(), QStringLiteral("Error trying to connect to 127.0.0.1"));
    QVERIFY(!isBusy(window));
    // The history took the host once; the combo box itself added nothing on Enter.
    QCOMPARE(hostBoxOf(window)->count(), 1);
}

// The query goes to the host as typed, even where it is the start of a history entry or the
// same entry in other letters; the box completes nothing and keeps the text when left.
// clang-format off
void TestFingerWindow::hostBoxQueriesWhatIsTyped_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("start-of-entry") << "127.0.0.15" << "127.0.0.1";
    // Completion that ignores case would put the stored "LocalHost" in place of what was typed.
    QTest::newRow("other-letters") << "LocalHost" << "localhost";
}
// clang-format on

void TestFingerWindow::hostBoxQueriesWhatIsTyped()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    // Written before the window exists, because the host list is read while the window is being
    // built.
    fixture.settings.write(QStringLiteral("Setup"), QStringLiteral("Host List0"), stored);
    FingerWindow &window = fixture.window();
    // Coming into the box selects the host shown there, so the typed text replaces it and is not
    // added to it.
    QVERIFY(giveFocus(hostBoxOf(window)));

    QTest::keyClicks(QApplication::focusWidget(), typed);
    QCOMPARE(hostBoxOf(window)->currentText(), typed);
    QVERIFY(giveFocus(userBoxOf(window))); // leaving the box keeps the text as typed
    QCOMPARE(hostBoxOf(window)->currentText(), typed);
    QVERIFY(giveFocus(hostBoxOf(window)));
    pressKey(Qt::Key_Return);
    QCOMPARE(window.statusText(), QStringLiteral("Connecting to ") + typed);
    QTRY_VERIFY(!isBusy(window));
    // The typed host goes on top and the stored one stays below. Entries are told apart by their
    // exact letters, so "localhost" and "LocalHost" are two.
    QCOMPARE(hostBoxOf(window)->itemText(0), typed);
    QCOMPARE(hostBoxOf(window)->itemText(1), stored);
}

// The host box has the focus from the start, with the last host shown: typing replaces it.
// What the user types in the host box goes to the port it names without a question; the
// status line and the history keep the host as typed, port and all. "%1" stands for the
// server's port; the default port points nowhere.
// clang-format off
void TestFingerWindow::hostBoxTakesAPort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("longFinger");
    QTest::addColumn<QString>("connected"); // the status once connected

    QTest::newRow("ipv4") << "127.0.0.1:%1" << false << "Connected to 127.0.0.1:%1";
    QTest::newRow("long") << "127.0.0.1:%1" << true << "Connected to 127.0.0.1:%1";
    // The zero does not change the number, so the query reaches the server's port, but the status
    // line keeps the host as it was typed.
    QTest::newRow("leading-zero") << "127.0.0.1:0%1" << false << "Connected to 127.0.0.1:0%1";
    // The blanks are dropped for the connection and for the "Connected to" line. "Connecting to"
    // and the history still have them.
    QTest::newRow("blanks-around") << " 127.0.0.1:%1 " << false << "Connected to 127.0.0.1:%1";
    // An IPv6 address is full of colons itself, so brackets mark where it ends and the port
    // begins.
    QTest::newRow("ipv6") << "[::1]:%1" << false << "Connected to [::1]:%1";
}
// clang-format on

void TestFingerWindow::hostBoxTakesAPort()
{
    QFETCH(QString, typed);
    QFETCH(bool, longFinger);
    QFETCH(QString, connected);

    AnsweringServer server({"Login: bob\r\n"});
    // The row with brackets needs a server on the IPv6 loopback address. A machine without one
    // skips the row instead of failing it.
    if (!server.listen(typed.contains(u'[') ? QHostAddress::LocalHostIPv6
                                            : QHostAddress::LocalHost))
        QSKIP("this machine has no IPv6 loopback");
    const QString port = QString::number(server.port());
    typed.replace(QLatin1String("%1"), port);
    connected.replace(QLatin1String("%1"), port);
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    QStringList statuses;
    // The texts are collected from the signal, since "Connected to" may be replaced too soon for a
    // look at the status line to catch it.
    connect(window.findChild<FingerQuery *>(), &FingerQuery::statusChanged, this,
            [&](const QString &text) { statuses << text; });
    hostBoxOf(window)->setEditText(typed);
    userBoxOf(window)->setText(QStringLiteral("bob"));

    if (longFinger)
        pressLongFinger(window);
    else
        pressShortFinger(window);
    QTRY_VERIFY(!isBusy(window));
    // A long query puts "/w " before the user name; the port in the host box leaves that part of
    // the request alone.
    QCOMPARE(server.received, QByteArray(longFinger ? "/w bob\r\n" : "bob\r\n"));
    QCOMPARE(paneOf(window)->text(), QStringLiteral("Login: bob\r\n"));
    // Comparing the whole list fixes the order and also rules out a status in between that nobody
    // expected.
    QCOMPARE(statuses, (QStringList {"Connecting to " + typed, connected,
                                     QStringLiteral("Finger Wumble Finger Client 1.0")}));
    QCOMPARE(hostBoxOf(window)->itemText(0), typed);
    QVERIFY(fixture.boxes.shown.isEmpty());
}

// A port that is unclear is said in a box and in the status line, and nothing is sent or
// remembered.
// clang-format off
void TestFingerWindow::unclearPortSendsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");

    const QString range = QStringLiteral(": a port is a number from 1 to 65535");
    // 0 and 65536 lie just outside the range on either side, so these two rows pin both of its
    // ends.
    QTest::newRow("port-0") << "127.0.0.1:0" << "\"127.0.0.1:0\" names port 0" + range;
    QTest::newRow("port-65536") << "127.0.0.1:65536" << "\"127.0.0.1:65536\" names port 65536"
                                                        + range;
    QTest::newRow("no-port") << "127.0.0.1:" << "\"127.0.0.1:\" ends in \":\" but names no port "
                                                "after it";
    // The digits are read as far as they go, here 79, and the message quotes what is left over,
    // the "x".
    QTest::newRow("text-after-port") << "127.0.0.1:79x"
                                     << "\"127.0.0.1:79x\" has text after its port: \"x\"";
    QTest::newRow("user-after-port") << "127.0.0.1:79/bob"
                                     << "\"127.0.0.1:79/bob\" has text after its port: \"/bob\"";
}
// clang-format on

void TestFingerWindow::unclearPortSendsNothing()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);

    AnsweringServer server({"Login: bob\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port(); // a query that went anywhere would reach it
    FingerWindow &window = fixture.window();
    hostBoxOf(window)->setEditText(typed);

    pressShortFinger(window);
    QCOMPARE(fixture.boxes.shown.size(), 1);
    QCOMPARE(fixture.boxes.shown[0].text, reason);
    QCOMPARE(fixture.boxes.shown[0].style, BoxStyle::Warning);
    QCOMPARE(window.statusText(), reason);
    QVERIFY(!isBusy(window));
    // The history stays empty, so a mistyped port does not come back in the list, while the box
    // keeps the text for the user to correct.
    QCOMPARE(hostBoxOf(window)->count(), 0);
    QCOMPARE(hostBoxOf(window)->currentText(), typed);
    // A connection made by mistake would reach the server only through the event loop. The wait
    // gives it time to show up in the count.
    QTest::qWait(100);
    QCOMPARE(server.callersGone, 0);
}

void TestFingerWindow::hostShownAtStartIsSelected()
{
    WindowFixture fixture;
    // A host has to be stored beforehand: with an empty history there would be nothing to select.
    fixture.settings.write(QStringLiteral("Setup"), QStringLiteral("Host List0"),
                           QStringLiteral("127.0.0.15"));
    FingerWindow &window = fixture.window();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), hostBoxOf(window));
    // The text is selected without a click or a key, as soon as the window is active.
    QCOMPARE(hostBoxOf(window)->lineEdit()->selectedText(), QStringLiteral("127.0.0.15"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("127.0.0.1"));
    // Without the selection the box would now hold the old and the new text run together.
    QCOMPARE(hostBoxOf(window)->currentText(), QStringLiteral("127.0.0.1"));
}

// A host typed as markup shows as typed.
void TestFingerWindow::statusLineShowsPlainText()
{
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    hostBoxOf(window)->setEditText(QStringLiteral("<u>x</u>"));
    pressShortFinger(window);
    QCOMPARE(window.statusText(), QStringLiteral("Connecting to <u>x</u>"));
    const auto *status = window.findChild<QLabel *>(QStringLiteral("statusLabel"));
    QVERIFY(status);
    // By default a QLabel guesses the format from the text and would show an underlined x here.
    // The format has to be fixed for any host to show as typed.
    QCOMPARE(status->textFormat(), Qt::PlainText);
    // The query is waited for, so it does not end while the fixture is being taken down.
    QTRY_VERIFY(!isBusy(window));
}

void TestFingerWindow::paneFillsWindowOnResize()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    window.resize(800, 500);
    QTRY_COMPARE(paneOf(window)->width(), window.centralWidget()->width());
    const QRect pane = paneOf(window)->geometry();
    // QRect counts bottom() as top + height - 1, so a pane that reaches the lower edge ends one
    // less than the height.
    QCOMPARE(pane.bottom(), window.centralWidget()->height() - 1);
    // The row of controls above the pane keeps its 42 pixels, however large the window gets.
    QCOMPARE(pane.top(), 42);
}

void TestFingerWindow::escapeCancelsRunningQuery_data()
{
    QTest::addColumn<QString>("focus"); // object name of the widget that has the focus
    QTest::addColumn<bool>("fromMenu"); // Edit, Stop rather than the key
    // Each row puts the focus elsewhere, because a box or the pane could use the Escape key itself
    // and keep it from the action.
    QTest::newRow("host-box") << "hostCombo" << false;
    QTest::newRow("user-box") << "userEdit" << false;
    QTest::newRow("short-button") << "shortButton" << false;
    QTest::newRow("pane") << "outputPane" << false;
    QTest::newRow("menu-host-box") << "hostCombo" << true;
    QTest::newRow("menu-pane") << "outputPane" << true;
}

// A server that never stops sending keeps a query running; Escape, or Edit, Stop, ends it and
// keeps the answer. Stop is enabled exactly while a query runs, whatever the menu's rule says.
void TestFingerWindow::escapeCancelsRunningQuery()
{
    QFETCH(QString, focus);
    QFETCH(bool, fromMenu);
    AnsweringServer server({"Login: bob\r\n"});
    // With this ending the server goes on sending dots after the answer, so the query cannot
    // finish before it is cancelled.
    server.setEnding(AnsweringServer::Ending::Drip);
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.findChild<QWidget *>(focus)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
    QAction *stop = item(window, "stopAction");
    QCOMPARE(stop->shortcut(), QKeySequence(Qt::Key_Escape));

    const QString readyStatus = window.statusText();
    // Opening the menu runs its rule, and the rule must not switch Stop on while nothing is
    // running.
    openMenu(window, "editMenu");
    QVERIFY(!stop->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // idle: nothing happens
    QCOMPARE(window.statusText(), readyStatus);
    QVERIFY(!paneOf(window)->isEmpty());

    hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1"));
    pressShortFinger(window);
    QVERIFY(stop->isEnabled());
    // Two dots after the answer show that the server is in the middle of sending when the query is
    // stopped.
    QTRY_VERIFY(paneOf(window)->text().startsWith(QStringLiteral("Login: bob\r\n..")));
    openMenu(window, "editMenu");
    QVERIFY(stop->isEnabled());
    if (fromMenu)
        stop->trigger();
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // No waiting here: cancelling sets the status line, the busy state and Stop before it returns.
    QCOMPARE(window.statusText(), QStringLiteral("Finger to 127.0.0.1 cancelled"));
    QVERIFY(!isBusy(window));
    QVERIFY(!stop->isEnabled());
    const QString kept = paneOf(window)->text();
    QVERIFY(kept.startsWith(QStringLiteral("Login: bob\r\n..")));
    // The server learns of the closed connection only through the event loop, so this is waited
    // for.
    QTRY_COMPARE(server.callersGone, 1); // the connection is closed
    // The event loop has run since the text was taken, so bytes that came late and were still
    // added would show here.
    QCOMPARE(paneOf(window)->text(), kept);
    QCOMPARE(window.statusText(), QStringLiteral("Finger to 127.0.0.1 cancelled"));
    // A cancelled query counts for the history like any other.
    QCOMPARE(hostBoxOf(window)->count(), 1);

    // The key still ends the next query.
    pressShortFinger(window);
    QTRY_VERIFY(paneOf(window)->text().startsWith(QStringLiteral("Login: bob\r\n..")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!isBusy(window));
    // The count goes on from the first query, so 2 means that this connection was closed as well.
    QTRY_COMPARE(server.callersGone, 2);
}

// clang-format off
void TestFingerWindow::hostShownWithControlsVisible_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("shown");
    // Caret notation adds 0x40 to the code: ESC is 0x1B, which gives 0x5B, the "[". In the same
    // way a tab, 0x09, becomes "^I".
    QTest::newRow("escape") << "\x1b[2Jhost" << "^[[2Jhost";
    QTest::newRow("tab") << "host\tname" << "host^Iname";
    QTest::newRow("line-ends") << "host\r\nname" << "host^M^Jname";
    // U+009B lies 0x80 above ESC. "M-" stands for that distance, and the rest is written as for
    // ESC.
    QTest::newRow("c1") << "host\u009bname" << "hostM-^[name";
    // This character has no caret form, so it shows as its code point. Left in, it would turn the
    // order of the letters after it around.
    QTest::newRow("direction-override") << "\u202eexample" << "<U+202E>example";
    QTest::newRow("markup") << "<b>host</b>" << "<b>host</b>";
}
// clang-format on

// The status line shows the host the way the pane shows control characters, and never as
// markup; the history keeps the text as it was typed.
void TestFingerWindow::hostShownWithControlsVisible()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    hostBoxOf(window)->setEditText(host);
    // Makes sure that the box took the text with its control characters, so the form in the status
    // line comes from the window and not from the box.
    QCOMPARE(hostBoxOf(window)->currentText(), host);

    pressLongFinger(window);
    // The host is shown the same way while connecting and after the failure, which are two
    // separate texts.
    QCOMPARE(window.statusText(), QStringLiteral("Connecting to ") + shown);
    QTRY_COMPARE(window.statusText(), QStringLiteral("Error trying to connect to ") + shown);
    QCOMPARE(hostBoxOf(window)->itemText(0), host);
    auto *status = window.findChild<QLabel *>(QStringLiteral("statusLabel"));
    // Either is enough to keep the host from being read as markup: a label fixed to plain text, or
    // a text that Qt would not take for markup.
    QVERIFY(status->textFormat() == Qt::PlainText || !Qt::mightBeRichText(status->text()));
}

// The designed size is the outer one, frame included, and the frame sits in the middle.
void TestFingerWindow::windowIsCentredByItsOuterSize()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The size includes the frame, so it is compared with frameGeometry() and not with size().
    const QSize designed(twips(7065), twips(3945));
    // The width of the frame is known only once the window system has put it around the window, so
    // size and place are both waited for.
    QTRY_COMPARE(window.frameGeometry().size(), designed);
    const QRect screen = window.screen()->availableGeometry();
    // The room left over is halved on each side within the area that panels and docks leave free,
    // which need not start at 0.
    QTRY_COMPARE(window.frameGeometry().topLeft(),
                 QPoint(screen.left() + (screen.width() - designed.width()) / 2,
                        screen.top() + (screen.height() - designed.height()) / 2));
}

void TestFingerWindow::serverAnswersAndLogsCallers()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    QVERIFY(paneOf(window)->text().endsWith(
        QStringLiteral("Starting Finger Server\r\nFinger Server Ready!\r\n")));
    // Leaves the pane in the middle of a line, which is the case the pattern below looks at.
    paneOf(window)->appendArrival(ArrivedText(QStringLiteral("answer without line end")));

    const quint16 port = serverOf(window)->serverPort();
    // The profile is empty, so the whole reply is the version line.
    QCOMPARE(fingerOnce(port), QByteArray("Finger Wumble Server v1.0\r\n"));
    // The caller's line follows the unfinished text directly, with no line end put in. The caller
    // is named by address or by host name, depending on what the machine makes of 127.0.0.1.
    const QRegularExpression logged(QStringLiteral(
        "answer without line endBeing fingered by (127\\.0\\.0\\.1|localhost)\r\n$"));
    // The reply does not wait for this line, so it may come after the caller has been served.
    QTRY_VERIFY2(paneOf(window)->text().contains(logged), qPrintable(paneOf(window)->text()));
}

// The reply does not wait for the caller's name, the log line does; it then goes after
// everything the pane holds by that time.
void TestFingerWindow::callerLineWaitsForItsName()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    ScriptedPeerNames names;
    // From here a name arrives only when the test calls names.answer, which makes the order of
    // events certain.
    serverOf(window)->setPeerNameLookup(&names);
    ServerTimeouts timeouts;
    timeouts.nameWait = std::chrono::milliseconds(60000); // the name comes when the test says
    serverOf(window)->setTimeouts(timeouts);

    // fingerOnce comes back with the full reply although the name is still open, so a slow name
    // lookup does not hold up the caller.
    QCOMPARE(fingerOnce(serverOf(window)->serverPort()),
             QByteArray("Finger Wumble Server v1.0\r\n"));
    QVERIFY(!paneOf(window)->text().contains(QStringLiteral("Being fingered")));
    // Text that arrives between the call and the name; the log line must come after it and not at
    // the place where the call came in.
    paneOf(window)->appendArrival(ArrivedText(QStringLiteral("written meanwhile")));
    names.answer(QStringLiteral("caller.example"));
    QVERIFY2(paneOf(window)->text().endsWith(
                 QStringLiteral("written meanwhileBeing fingered by caller.example\r\n")),
             qPrintable(paneOf(window)->text()));
}

void TestFingerWindow::serverThatCannotListenIsReported()
{
    // Holds a port of its own, so the window's server cannot listen on it.
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    WindowFixture fixture;
    fixture.services.listenPort = occupant.serverPort();
    FingerWindow &window = fixture.window();
    const QString text = paneOf(window)->text();
    // Only the beginning of the line is fixed, since the reason after the colon is worded by the
    // system.
    QVERIFY2(text.contains(QStringLiteral("Starting Finger Server\r\n"
                                          "Finger Server could not start: ")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Finger Server Ready!")));
    // The window is ready all the same, because sending queries does not depend on its own server.
    QCOMPARE(window.statusText(), QStringLiteral("Finger Wumble is ready for action!"));
}

void TestFingerWindow::historyAndProfileSurviveRestart()
{
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    {
        FingerWindow &window = fixture.window();
        window.fingerValues().realName = QStringLiteral("Ann");
        for (const char *host : {"127.0.0.1", "localhost", "127.0.0.1", "::1"}) {
            hostBoxOf(window)->setEditText(QString::fromLatin1(host));
            pressShortFinger(window);
            QTRY_VERIFY(!isBusy(window));
        }
        QCOMPARE(hostBoxOf(window)->currentText(), QStringLiteral("::1"));
        window.close();
        // Destroying the window ends the first run; the next call of window() then reads
        // everything from the settings again.
        fixture.created.reset();
    }
    // A QSettings object of the test's own reads the file, so the check covers what was written
    // and not what the window still had in memory.
    QSettings stored(fixture.settings.fileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Setup/Host List0")).toString(), QStringLiteral("::1"));
    // Three different hosts fill the slots 0 to 2, so slot 3 has to be empty. A double entry would
    // have landed there.
    QCOMPARE(stored.value(QStringLiteral("Setup/Host List3")).toString(), QString());

    FingerWindow &again = fixture.window();
    QStringList entries;
    for (int i = 0; i < hostBoxOf(again)->count(); ++i)
        entries << hostBoxOf(again)->itemText(i);
    QCOMPARE(entries, (QStringList {"::1", "localhost", "127.0.0.1"}));
    QCOMPARE(hostBoxOf(again)->currentText(), QStringLiteral("::1"));
    // fingerValues() gives access to the window's own values, so the name set in the first run was
    // saved with them.
    QCOMPARE(again.fingerValues().realName, QStringLiteral("Ann"));
}

// Shift+Delete in the open host list forgets the host for good; the others keep their order.
void TestFingerWindow::deletedHostStaysGoneAfterRestart()
{
    WindowFixture fixture;
    const QStringList stored {"a.example", "b.example", "c.example"};
    // One slot for each host, in list order, written before the window reads them.
    for (int slot = 0; slot < stored.size(); ++slot)
        fixture.settings.write(QStringLiteral("Setup"), hostSlotKey(slot), stored.at(slot));
    QVERIFY(fixture.settings.flush());
    const auto entries = [](const FingerWindow &window) {
        QStringList hosts;
        for (int i = 0; i < hostBoxOf(window)->count(); ++i)
            hosts << hostBoxOf(window)->itemText(i);
        return hosts;
    };
    {
        FingerWindow &window = fixture.window();
        QComboBox *box = hostBoxOf(window);
        QCOMPARE(entries(window), stored);
        box->showPopup();
        // Row 1 is "b.example". The list's current row decides what is deleted, and not the text
        // in the box.
        box->view()->setCurrentIndex(box->model()->index(1, 0));
        QTest::keyClick(box->view(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(entries(window), (QStringList {"a.example", "c.example"}));
        // The host shown was not the one deleted, so the box keeps it.
        QCOMPARE(box->currentText(), QStringLiteral("a.example"));
        box->hidePopup();
        // Leaves by the Exit command's way, where the history test closes the window; both must
        // save the list.
        window.exitProgram();
        fixture.created.reset();
    }
    QSettings file(fixture.settings.fileName(), QSettings::IniFormat);
    // "c.example" has moved up to slot 1, and its old slot 2 must be emptied. Otherwise it would
    // come back twice at the next start.
    QCOMPARE(file.value(QStringLiteral("Setup/Host List1")).toString(),
             QStringLiteral("c.example"));
    QCOMPARE(file.value(QStringLiteral("Setup/Host List2")).toString(), QString());
    QCOMPARE(entries(fixture.window()), (QStringList {"a.example", "c.example"}));
}

// The pane's text size follows Ctrl++, Ctrl+=, Ctrl+-, Ctrl+0 and Ctrl with the wheel, from
// wherever the focus is, and comes back at the next start with the window's size.
void TestFingerWindow::zoomAndSizeSurviveRestart()
{
    WindowFixture fixture;
    {
        FingerWindow &window = fixture.window();
        OutputPane *pane = paneOf(window);
        // The size before any change; Ctrl+0 has to come back to exactly this one.
        QCOMPARE(pane->font().pointSizeF(), 11.25);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // "=" enlarges like "+", since on many keyboards the two share a key. Two steps lead from
        // 11.25 over 12 to 14.
        pressKey(Qt::Key_Equal, Qt::ControlModifier);
        pressKey(Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(pane->font().pointSizeF(), 14.0);
        pressKey(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(pane->font().pointSizeF(), 12.0);
        pressKey(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(pane->font().pointSizeF(), 11.25);
        // Two notches of the wheel with Ctrl held, over the pane.
        const QPoint middle = pane->viewport()->rect().center();
        // A notch of the wheel is 120, so 240 makes two steps, from 11.25 over 12 to 14. The place
        // is given for the pane and for the screen, as the event needs both.
        QWheelEvent wheel(middle, pane->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 240),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane->viewport(), &wheel);
        QCOMPARE(pane->font().pointSizeF(), 14.0);

        // No smaller than every control and a few lines of the pane.
        window.resize(10, 10);
        // Asking for 10 by 10 pixels runs into the window's smallest size, and that has to reach
        // at least to the right edge of the last button.
        QVERIFY(
            window.width()
            >= window.findChild<QPushButton *>(QStringLiteral("longButton"))->geometry().right());
        QTRY_VERIFY(pane->height() >= 4 * pane->fontMetrics().lineSpacing());
        // A size that differs from the designed one, so that its return after the restart cannot
        // be a coincidence.
        window.resize(700, 400);
        window.close();
        fixture.created.reset();
    }
    QSettings stored(fixture.settings.fileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("View/Font Size")).toString(), QStringLiteral("14"));

    FingerWindow &again = fixture.window();
    QCOMPARE(paneOf(again)->font().pointSizeF(), 14.0);
    // size() is the window without its frame, the same measure that resize() took.
    QCOMPARE(again.size(), QSize(700, 400));
}

// A settings file with a line QSettings cannot read is written like any other; a file that
// cannot be written is told, once, on either way out.
void TestFingerWindow::exitTellsOnlyRealStoreFailures_data()
{
    QTest::addColumn<bool>("byExitCommand");
    QTest::addColumn<bool>("writable");
    // Each outcome is tried both for closing the window and for the Exit command, since both lead
    // to saving.
    QTest::newRow("close-unreadable-line") << false << true;
    QTest::newRow("exit-unreadable-line") << true << true;
    QTest::newRow("close-unwritable") << false << false;
    QTest::newRow("exit-unwritable") << true << false;
}

void TestFingerWindow::exitTellsOnlyRealStoreFailures()
{
    QFETCH(bool, byExitCommand);
    QFETCH(bool, writable);
    WindowFixture fixture;
    QString file = fixture.dir.filePath(QStringLiteral("edited.conf"));
    QFile existing(writable ? file : fixture.dir.filePath(QStringLiteral("config")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // The first two lines can be read, the other two cannot. QSettings then reports a format
    // error, and that alone must not count as a failure to save.
    existing.write("[Finger]\nReal%20Name=Ann\n[Finger\nnote without an equals sign\n");
    existing.close();
    if (!writable) // a file where the folder should be: not even root can write there
        file = fixture.dir.filePath(QStringLiteral("config/fw/settings.conf"));
    QSettingsStore store(file);
    fixture.services.settings = &store;

    FingerWindow &window = fixture.window();
    QSignalSpy ended(&window, &FingerWindow::programEnded);
    // Gives the window something new to store, so the rows with a good file show a real write.
    window.fingerValues().email = QStringLiteral("ann@example.org");
    if (byExitCommand)
        item(window, "exitAction")->trigger();
    else
        window.close();
    // The end is told exactly once, whether the save worked or not. A failed save does not keep
    // the program open.
    QCOMPARE(ended.size(), 1);

    if (writable) {
        QCOMPARE(fixture.boxes.shown.size(), 0);
        QSettings stored(file, QSettings::IniFormat);
        // The name from the edited file survives next to the new address, so the broken lines did
        // not cost the good ones.
        QCOMPARE(stored.value(QStringLiteral("Finger/Real Name")).toString(),
                 QStringLiteral("Ann"));
        QCOMPARE(stored.value(QStringLiteral("Finger/Email Address")).toString(),
                 QStringLiteral("ann@example.org"));
    } else {
        // Profile and history are reported together in a single box.
        QCOMPARE(fixture.boxes.shown.size(), 1);
        const QString text = fixture.boxes.shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Your profile and host history could not be "
                                                "saved.\n")),
                 qPrintable(text));
        // The box names the real obstacle, the file that stands where the folder should be.
        QVERIFY2(text.contains(QStringLiteral("is a file, not a folder")), qPrintable(text));
    }
}

// Setup > Show Colours: off, an answer's escapes show in caret notation; on, the next answer
// shows its colours, with the same text apart from the sequences. The choice is kept in [View].
void TestFingerWindow::showColoursHoldsForAnswersStartedAfterwards()
{
    AnsweringServer server({"\x1b[31mred\x1b[0m ok\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    {
        FingerWindow &window = fixture.window();
        hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1"));
        QAction *colours = item(window, "showColoursAction");
        QVERIFY(colours && colours->isCheckable());
        QVERIFY(!colours->isChecked());
        pressShortFinger(window);
        QTRY_VERIFY(!isBusy(window));
        // A reference to the pane's own text, so the checks after the second query read the new
        // answer through it.
        const PaneText &pane = paneOf(window)->paneText();
        QCOMPARE(pane.text(), QStringLiteral("^[[31mred^[[0m ok\r\n"));
        // While colours are off the sequences are plain characters, and no style is kept for them.
        QVERIFY(!pane.hasStyles());

        colours->trigger();
        QVERIFY(colours->isChecked());
        pressShortFinger(window);
        QTRY_VERIFY(!isBusy(window));
        QCOMPARE(pane.text(), QStringLiteral("red ok\r\n"));
        // The style found at offset 0 covers the three letters of "red". The reset sequence ends
        // it, so from offset 3 on the text is plain again.
        QCOMPARE(pane.styleAt(0).length, 3);
        QCOMPARE(pane.styleAt(0).style.foreground, 0xCD0000u);
        QVERIFY(pane.styleAt(3).style.isPlain());
        window.close();
        fixture.created.reset();
    }
    QSettings stored(fixture.settings.fileName(), QSettings::IniFormat);
    // Stored as the word "true" in the file, and read back by the next window below.
    QCOMPARE(stored.value(QStringLiteral("View/Show Colours")).toString(), QStringLiteral("true"));
    FingerWindow &again = fixture.window();
    QVERIFY(item(again, "showColoursAction")->isChecked());
}

void TestFingerWindow::callersAnsweredWhileSetupIsOpen()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    const quint16 port = serverOf(window)->serverPort();

    QByteArray whileOpen;
    // The action below blocks until the dialog is closed, so the work on the dialog is queued
    // beforehand. It runs as soon as the dialog's own event loop turns.
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = qobject_cast<FingerServerSetup *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // A whole call is made and answered while the dialog is open, since the modal loop serves
        // the server's sockets as well.
        whileOpen = fingerOnce(port);
        dialog->nameBox()->setText(QStringLiteral("Ann"));
        dialog->okButton()->click();
    });
    item(window, "serverAction")->trigger(); // modal: returns when the dialog has closed

    QCOMPARE(whileOpen, QByteArray("Finger Wumble Server v1.0\r\n"));
    // With only the name filled in, the reply is its line, two line ends and the version line.
    // What the caller asks for, here "/W ann", does not change it.
    QCOMPARE(fingerOnce(port, "/W ann\r\n"),
             QByteArray("Name: Ann\r\n\r\n\r\nFinger Wumble Server v1.0\r\n"));
}

void TestFingerWindow::menuRules_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("paneText");
    QTest::addColumn<bool>("selection");
    // save, print and export, copy, select all, server, about
    QTest::addColumn<QList<bool>>("enabled");

    // There is text and also a selection, so it is the running query alone that switches
    // everything off.
    QTest::newRow("busy") << true << "text\r\n"
                          << true << QList<bool> {false, false, false, false, false};
    // An empty pane leaves nothing to save, print, copy or select, but the setup and the About box
    // do not depend on it.
    QTest::newRow("idle-empty") << false << "" << false
                                << QList<bool> {false, false, false, true, true};
    QTest::newRow("idle-text") << false << "text\r\n"
                               << false << QList<bool> {true, false, true, true, true};
    // Copy is the one item in which this row differs from the one above, because it needs a
    // selection.
    QTest::newRow("idle-selection") << false << "text\r\n"
                                    << true << QList<bool> {true, true, true, true, true};
}

void TestFingerWindow::menuRules()
{
    QFETCH(bool, busy);
    QFETCH(QString, paneText);
    QFETCH(bool, selection);
    QFETCH(QList<bool>, enabled);

    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    paneOf(window)->clear();
    paneOf(window)->appendArrival(ArrivedText(paneText));
    if (selection)
        paneOf(window)->setSelection(0, 2);
    // Sets the busy state by itself, without a query. This keeps the menu's rule apart from what a
    // running query does.
    setBusy(window, busy);

    // The rules run when a menu opens, so each menu has to be opened before its items are looked
    // at.
    for (const char *menu : {"fileMenu", "editMenu", "setupMenu", "helpMenu"})
        openMenu(window, menu);

    // One entry stands for Save, Print and Export as PDF, since all three need the same: an idle
    // window and some text.
    QCOMPARE(item(window, "saveAction")->isEnabled(), enabled[0]);
    QCOMPARE(item(window, "printAction")->isEnabled(), enabled[0]);
    QCOMPARE(item(window, "exportPdfAction")->isEnabled(), enabled[0]);
    // Stop follows the query alone: busy without one, it stays off.
    QVERIFY(!item(window, "stopAction")->isEnabled());
    QCOMPARE(item(window, "copyAction")->isEnabled(), enabled[1]);
    QCOMPARE(item(window, "selectAllAction")->isEnabled(), enabled[2]);
    QCOMPARE(item(window, "serverAction")->isEnabled(), enabled[3]);
    QCOMPARE(item(window, "aboutAction")->isEnabled(), enabled[4]);
    // These items hold in each row, the busy one included; the name is passed along so that a
    // failure says which item it was.
    for (const char *always :
         {"helpOnTheWebAction", "emailAction", "aboutVorpelAction", "homepageAction",
          "freestuffAction", "searchTheWebAction", "landOfVorpelAction"})
        QVERIFY2(item(window, always)->isEnabled(), always);
}

void TestFingerWindow::copyAndSelectAllUseExactPaneText()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane *pane = paneOf(window);
    pane->clear();
    pane->appendArrival(ArrivedText(QStringLiteral("one\r\ntwo\r\nthree")));

    // Offsets count CR and LF as one each. From 2, six characters are "e", CR, LF, "t", "w" and
    // "o".
    pane->setSelection(2, 6);
    item(window, "copyAction")->trigger();
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("e\r\ntwo"));

    item(window, "selectAllAction")->trigger();
    QCOMPARE(pane->selectionStart(), 0);
    QCOMPARE(pane->selectionLength(), pane->text().size());
    // Select All gives the pane the focus, but hasFocus() is true only while the window is active,
    // which this test does not force.
    QVERIFY(pane->hasFocus() || !window.isActiveWindow());
    // Copy is enabled by the rule that runs on opening the menu, so the menu is opened again after
    // the selection has changed.
    openMenu(window, "editMenu");
    QVERIFY(item(window, "copyAction")->isEnabled());
    item(window, "copyAction")->trigger();
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("one\r\ntwo\r\nthree"));

    pane->setSelection(0, 0); // a copy of nothing leaves the clipboard as the user had it
    fixture.clipboard.setText(QStringLiteral("kept"));
    item(window, "copyAction")->trigger();
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("kept"));
}

// Ctrl+A and Ctrl+C take the pane as it is at the key, whatever the Edit menu showed last.
void TestFingerWindow::shortcutsActOnThePaneAsItIs()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane *pane = paneOf(window);
    pane->clear();
    pane->appendArrival(ArrivedText(QStringLiteral("one\r\ntwo\r\n")));
    openMenu(window, "editMenu"); // nothing selected: Copy disabled
    // Copy is off from here on, and yet Ctrl+C has to work below once Ctrl+A has selected the
    // text.
    QVERIFY(!item(window, "copyAction")->isEnabled());
    QVERIFY(giveFocus(pane));

    // The selection changes without the menu being opened, so the state of the menu's items is out
    // of date at the next key.
    pressKey(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(pane->selectionLength(), pane->text().size());
    pressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("one\r\ntwo\r\n"));

    // Nothing selected, though Copy was enabled when the menu was last opened.
    openMenu(window, "editMenu");
    QVERIFY(item(window, "copyAction")->isEnabled());
    // The opposite case: the menu last showed Copy enabled, but the selection is gone when the key
    // comes.
    pane->setSelection(0, 0);
    fixture.clipboard.setText(QStringLiteral("kept"));
    pressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("kept"));

    // While a query runs the menu's rule holds for the keys as well.
    setBusy(window, true);
    // Three characters are selected while the window is busy. Ctrl+C must not copy them, and
    // Ctrl+A must not widen the selection, so the length stays 3.
    pane->setSelection(0, 3);
    pressKey(Qt::Key_C, Qt::ControlModifier);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("kept"));
    QCOMPARE(pane->selectionLength(), 3);
    setBusy(window, false);
}

// Each access key does one thing in each window.
void TestFingerWindow::accessKeysAreUnique_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main-window") << "main";
    QTest::newRow("server-setup") << "setup";
    QTest::newRow("mail-form") << "mail";
    QTest::newRow("about-box") << "about";
}

void TestFingerWindow::accessKeysAreUnique()
{
    QFETCH(QString, window);
    WindowFixture fixture;
    // Stays empty for the "main" row, and the fixture's own window is then looked at below.
    std::unique_ptr<QWidget> shown;
    if (window == QLatin1String("setup"))
        shown = std::make_unique<FingerServerSetup>(fixture.window().fingerValues(), fixture.boxes);
    else if (window == QLatin1String("mail"))
        shown = std::make_unique<SendForm>(MailServer(), fixture.boxes, fixture.clipboard);
    else if (window == QLatin1String("about"))
        shown = std::make_unique<AboutBox>(fixture.urls, nullptr);
    const QStringList keys = accessKeys(shown ? shown.get() : &fixture.window());
    // Without this check a window with no access keys at all would pass, as the loop would have
    // nothing to look at.
    QVERIFY(!keys.isEmpty());
    // A key listed twice is counted twice, and the message then shows the whole list in which it
    // occurs.
    for (const QString &key : keys)
        QVERIFY2(keys.count(key) == 1, qPrintable(key + QStringLiteral(" in ") + keys.join(u' ')));
}

// Alt+F opens the File menu and leaves the focus where it was; the button has its own key.
void TestFingerWindow::accessKeysOpenMenuAndStartQuery()
{
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1"));
    QVERIFY(giveFocus(hostBoxOf(window)));

    auto *shortButton = window.findChild<QPushButton *>(QStringLiteral("shortButton"));
    // Alt+F belongs to the menu bar, although a button with "Finger" in its caption could claim
    // the same letter.
    pressKey(Qt::Key_F, Qt::AltModifier);
    auto *fileMenu = window.findChild<QMenu *>(QStringLiteral("fileMenu"));
    QTRY_VERIFY(fileMenu->isVisible());
    // Asks the window which of its widgets has the focus, since the application's focus may lie
    // elsewhere while the menu is open.
    QVERIFY(window.focusWidget() != shortButton);
    fileMenu->close();
    QVERIFY(!isBusy(window));
    // The closed menu may have left the focus elsewhere, and the next key needs an active window.
    QVERIFY(giveFocus(hostBoxOf(window)));

    QCOMPARE(shortButton->text(), QStringLiteral("Sh&ort Finger"));
    // The key acts at once like a click on the button, so the failure message is the proof that a
    // query ran.
    pressKey(Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(window.statusText(), QStringLiteral("Error trying to connect to 127.0.0.1"));
}

void TestFingerWindow::saveAndPrintTakeThePane()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    paneOf(window)->clear();
    paneOf(window)->appendArrival(ArrivedText(QStringLiteral("A\r\nB\r\n")));

    // The file dialog gives its answer at once, so the path has to be set before the action is
    // started.
    fixture.saveDialog.path = fixture.dir.filePath(QStringLiteral("log.txt"));
    item(window, "saveAction")->trigger();
    QCOMPARE(fixture.saveDialog.offeredNames, QStringList {"Finger Wumble Log.txt"});
    QTRY_VERIFY(!isBusy(window)); // the file is written off the GUI thread
    QFile log(fixture.saveDialog.path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The file's heading ends with ";" and a blank line. After it comes the pane's text unchanged,
    // then two more line ends.
    QVERIFY(log.readAll().endsWith(";\r\n\r\nA\r\nB\r\n\r\n\r\n"));

    const QString status = window.statusText();
    item(window, "printAction")->trigger();
    // Printing goes on in the event loop, so its message is still up when the action returns. The
    // earlier status comes back when the job is done.
    QCOMPARE(window.statusText(), QStringLiteral("Printing Message..."));
    QTRY_COMPARE(window.statusText(), status);
    // The fixture's printer writes to this file, so a job that printed nothing would leave it
    // missing or empty.
    QVERIFY(QFileInfo(fixture.dir.filePath(QStringLiteral("printed.pdf"))).size() > 0);
    QVERIFY(fixture.boxes.shown.isEmpty());
}

// The log write marks the window busy as a query does, until the event loop tells its end: a
// query asked for meanwhile starts nothing, and the File menu's rule holds Save As off.
void TestFingerWindow::logWriteHoldsQueriesOff()
{
    AnsweringServer server({"Login: bob\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1"));
    fixture.saveDialog.path = fixture.dir.filePath(QStringLiteral("log.txt"));
    const QString status = window.statusText();

    item(window, "saveAction")->trigger();
    // The window is busy from the moment the action returns, not only once the writing has begun.
    QVERIFY(isBusy(window));
    pressShortFinger(window);
    // The press is refused without a message; the status line would otherwise say "Connecting to".
    QCOMPARE(window.statusText(), status);
    openMenu(window, "fileMenu");
    QVERIFY(!item(window, "saveAction")->isEnabled());

    QTRY_VERIFY(!isBusy(window));
    pressShortFinger(window);
    // The user box is empty, so the request is a bare line end. That it is the only one shows that
    // the refused press was not kept for later.
    QTRY_COMPARE(server.received, QByteArray("\r\n"));
    QVERIFY(QFile::exists(fixture.saveDialog.path));
}

// The job ends with the window, while the window is still whole: it gives back the status line
// and the pointer it took.
void TestFingerWindow::windowClosedWhilePrinting()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    // Gives the job something to print, so that it is under way when the window goes.
    paneOf(window)->appendArrival(ArrivedText(QStringLiteral("A\r\nB\r\n")));
    item(window, "printAction")->trigger();
    QCOMPARE(window.statusText(), QStringLiteral("Printing Message..."));
    // The busy pointer is set for the whole application and not just for this window.
    QVERIFY(QGuiApplication::overrideCursor());
    // Destroys the window while the job is running, with no turn of the event loop in between.
    fixture.created.reset();
    // An override pointer does not go away with a window. Unless the job takes it back, it would
    // stay for the rest of the program.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Saving and printing report a failure to the window, which shows it in one box over itself.
void TestFingerWindow::saveAndPrintFailuresAreShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<BoxStyle>("style");
    QTest::addColumn<QString>("title");
    // Saving and exporting warn under the program's name, while a print failure is critical and
    // has a title of its own.
    QTest::newRow("save") << "saveAction" << BoxStyle::Warning << "Finger Wumble";
    QTest::newRow("print") << "printAction" << BoxStyle::Critical << "Print Error";
    QTest::newRow("export-as-pdf") << "exportPdfAction" << BoxStyle::Warning << "Finger Wumble";
}

void TestFingerWindow::saveAndPrintFailuresAreShown()
{
    QFETCH(QString, command);
    QFETCH(BoxStyle, style);
    QFETCH(QString, title);
    WindowFixture fixture;
    // A file where the folder should be: nobody can write there, whoever runs the test.
    QFile blocker(fixture.dir.filePath(QStringLiteral("plain")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "plain" is a file, so no path below it can be created.
    fixture.saveDialog.path = fixture.dir.filePath(QStringLiteral("plain/log.txt"));
    const QString pdf = fixture.dir.filePath(QStringLiteral("plain/printed.pdf"));
    // The printer gets a path with the same obstacle. This has to be set before the window is
    // built.
    fixture.services.makePrinter = [pdf] { return openPdfPrinter(pdf); };
    FingerWindow &window = fixture.window();
    paneOf(window)->appendArrival(ArrivedText(QStringLiteral("A\r\nB\r\n")));
    const QString status = window.statusText();

    item(window, command.toLatin1().constData())->trigger();
    // Some failures are told only when the event loop runs, so the box is waited for; its number
    // must still be one.
    QTRY_COMPARE(fixture.boxes.shown.size(), 1);
    const ScriptedMessageBoxes::Shown &box = fixture.boxes.shown[0];
    QCOMPARE(box.style, style);
    QCOMPARE(box.title, title);
    // The text has to name the file concerned, so that the user sees which place did not work.
    QVERIFY2(box.text.contains(QStringLiteral("plain/")), qPrintable(box.text));
    QCOMPARE(box.parent.data(), &window);
    QTRY_VERIFY(!isBusy(window));
    // A failed job leaves no message of its own behind: the status line reads as it did before.
    QCOMPARE(window.statusText(), status);
}

void TestFingerWindow::printShowsThePanesLines_data()
{
    QTest::addColumn<QStringList>("arrivals");
    // CR, LF and CR LF each end a line once. LF followed by CR is two ends with an empty line
    // between them, which the comparison leaves out.
    QTest::newRow("every-line-end") << QStringList {"cr one\rcr two\nlf only\r\ncrlf\n\rlast"};
    // The CR ends the first arrival and the LF begins the second. Together they are one line end,
    // so the lines are "first", "second" and "x".
    QTest::newRow("crlf-split-between-arrivals") << QStringList {"first\r", "\nsecond\r", "x"};
}

// What the pane shows as its lines is what comes out of the printer, line for line.
void TestFingerWindow::printShowsThePanesLines()
{
    QFETCH(QStringList, arrivals);
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    paneOf(window)->clear();
    // A PaneText fed with the same arrivals as the pane tells how the text falls into lines.
    PaneText shown;
    for (const QString &arrival : arrivals) {
        paneOf(window)->appendArrival(ArrivedText(arrival));
        shown.append(arrival);
    }
    QStringList expected;
    for (qsizetype line = 0; line < shown.lineCount(); ++line) {
        const QString text = shown.substring(shown.lineStart(line), shown.lineLength(line));
        if (!text.trimmed().isEmpty()) // the PDF's text leaves empty lines out
            expected << text;
    }

    const QString status = window.statusText();
    item(window, "printAction")->trigger();
    QTRY_COMPARE(window.statusText(), status);
    QVERIFY(fixture.boxes.shown.isEmpty());
    const QList<QStringList> pages = pdfPages(fixture.dir.filePath(QStringLiteral("printed.pdf")));
    // The few lines fit on one page, so no page break has to be dealt with here.
    QCOMPARE(pages.size(), 1);
    // The first line of the page is its heading, so the comparison starts with the second.
    QCOMPARE(pages[0].mid(1), expected);
}

// Export as PDF writes the pages Print prints, into the file picked in Save As's dialog, on the
// paper of the user's locale.
void TestFingerWindow::exportAsPdfWritesThePanesPages()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    paneOf(window)->clear();
    QString text;
    // Numbered lines make a lost, doubled or misplaced one visible when the pages are read back.
    for (int i = 1; i <= 150; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    paneOf(window)->appendArrival(ArrivedText(text));
    // The heading of each page names the host and the user that stand in the boxes.
    hostBoxOf(window)->setEditText(QStringLiteral("finger.example.org"));
    userBoxOf(window)->setText(QStringLiteral("ann"));
    fixture.saveDialog.path = fixture.dir.filePath(QStringLiteral("pane.pdf"));
    const QString status = window.statusText();

    openMenu(window, "fileMenu");
    QVERIFY(item(window, "exportPdfAction")->isEnabled());
    item(window, "exportPdfAction")->trigger();
    QCOMPARE(fixture.saveDialog.offeredNames, QStringList {"Finger Wumble Log.pdf"});
    // The earlier status is back once the file has been written, so only then is it opened.
    QTRY_COMPARE(window.statusText(), status);
    QVERIFY(fixture.boxes.shown.isEmpty());
    QVERIFY(!QFile::exists(fixture.dir.filePath(QStringLiteral("printed.pdf")))); // no printer

    const QList<QStringList> pages = pdfPages(fixture.saveDialog.path);
    QVERIFY(pages.size() >= 3); // 150 lines do not fit on two pages
    int number = 0;
    for (int p = 0; p < pages.size(); ++p) {
        // The pages are numbered from 1 in the heading, while the list counts from 0.
        QCOMPARE(
            pages[p].value(0),
            QStringLiteral("finger.example.org : User : ann -:- Finger Wumble v1.0 -:- Page %1")
                .arg(p + 1));
        // The number runs on from page to page, so a line dropped or printed twice at a page break
        // would put all later ones out of step.
        for (const QString &line : pages[p].mid(1))
            QCOMPARE(line, QStringLiteral("line %1").arg(++number));
    }
    QCOMPARE(number, 150);
    // The paper comes from the system's locale, so the expected size is asked for in the same way
    // and not written down here.
    const QPageLayout paper = PdfExport::pageLayout(QLocale::system());
    for (const PdfPage &page : pdfWords(fixture.saveDialog.path)) {
        QCOMPARE(page.size, paper.fullRect(QPageLayout::Point).size());
        for (const PdfWord &word : page.words) {
            // Each word has to lie within the margins. Half a point is allowed on each side, as
            // places read back from the file are rounded.
            QVERIFY2(paper.paintRect(QPageLayout::Point)
                         .adjusted(-0.5, -0.5, 0.5, 0.5)
                         .contains(word.box),
                     qPrintable(word.text));
        }
    }

    // One folder for both dialogs: home at first, then where the PDF went. Cancelled, the
    // dialog writes nothing and shows nothing.
    fixture.saveDialog.path.clear();
    item(window, "saveAction")->trigger();
    // Both requests are listed: the export began in the home folder, and Save As then began in the
    // folder the PDF had gone to.
    QCOMPARE(fixture.saveDialog.folders, QStringList({QDir::homePath(), fixture.dir.path()}));
    QCOMPARE(window.statusText(), status);
    QVERIFY(fixture.boxes.shown.isEmpty());
}

// With no printer, Print says so in its box, and where the pages can go instead.
void TestFingerWindow::noPrinterBoxOffersExportAsPdf()
{
    const std::unique_ptr<PrinterDevice> printer = openDefaultPrinter();
    if (printer->hasPrinter())
        QSKIP("this machine has a default printer");
    WindowFixture fixture;
    // Replaces the fixture's printer with the real default one, which is missing here; the job
    // then fails before it has started.
    fixture.services.makePrinter = openDefaultPrinter;
    FingerWindow &window = fixture.window();
    item(window, "printAction")->trigger();
    QTRY_COMPARE(fixture.boxes.shown.size(), 1);
    const ScriptedMessageBoxes::Shown &box = fixture.boxes.shown[0];
    QCOMPARE(box.style, BoxStyle::Critical);
    QCOMPARE(box.title, QStringLiteral("Print Error"));
    // The printer's own words come first, so the expected text is built from the same device's
    // error.
    QCOMPARE(box.text, printer->errorString()
                           + QStringLiteral(" File, Export as PDF... writes the pages to a file "
                                            "instead."));
}

// A pane that has dropped its oldest lines copies and saves exactly what it shows, the notice
// of the dropped lines first.
void TestFingerWindow::boundedPaneIsWhatIsCopiedAndSaved()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane *pane = paneOf(window);
    // A limit of 12 MiB makes the pane drop lines after a moderate amount of text.
    pane->setMemoryLimit(qint64(12) * 1024 * 1024);
    QString block;
    // The numbers run from 0 to 249 and then start again, so the addresses stay valid and all the
    // text is ASCII.
    for (int i = 0; i < 1000; ++i)
        block += QStringLiteral("Being fingered by 192.0.2.%1\r\n").arg(i % 250);
    // Stops at the first drop, however many blocks that takes, so the test does not depend on how
    // the pane counts its memory.
    while (pane->paneText().droppedLines() == 0)
        pane->appendArrival(ArrivedText(block));
    // A further line is added after the drop, to show that the end of the pane is copied and saved
    // as well.
    pane->insertLineAtEnd(QStringLiteral("Being fingered by 198.51.100.1"));
    const QString text = pane->text();
    // The notice is part of the pane's text and holds the current count, so it has to be the one
    // that is copied.
    QVERIFY(text.startsWith(
        QStringLiteral("[%1 earlier lines dropped").arg(pane->paneText().droppedLines())));

    item(window, "selectAllAction")->trigger();
    item(window, "copyAction")->trigger();
    QCOMPARE(fixture.clipboard.text(), text);

    fixture.saveDialog.path = fixture.dir.filePath(QStringLiteral("log.txt"));
    item(window, "saveAction")->trigger();
    QTRY_VERIFY(!isBusy(window));
    QFile log(fixture.saveDialog.path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray saved = log.readAll();
    // The heading's end, ";" with two line ends, is 5 bytes long, so the comparison starts at the
    // notice's "[". The text is ASCII, so its length in characters is also its length in bytes.
    QCOMPARE(saved.mid(saved.indexOf(";\r\n\r\n[") + 5, text.size()), text.toUtf8());
}

// clang-format off
void TestFingerWindow::webItemsOpenTheirPages_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("page");
    // Only the file name is given for each item, since all the pages lie in the one folder that
    // makerWebFolder() names.
    QTest::newRow("help") << "helpOnTheWebAction" << "FingerWumbleHelp.html";
    QTest::newRow("about-vorpel") << "aboutVorpelAction" << "about.html";
    QTest::newRow("homepage") << "homepageAction" << "FingerWumble.html";
    QTest::newRow("freestuff") << "freestuffAction" << "downloads.html";
    QTest::newRow("search") << "searchTheWebAction" << "search.html";
    QTest::newRow("land") << "landOfVorpelAction" << "index.html";
}
// clang-format on

void TestFingerWindow::webItemsOpenTheirPages()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, page);
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    item(window, menuItem.toLatin1().constData())->trigger();
    // A list of exactly one entry: an item opens its page once and no other.
    QCOMPARE(fixture.urls.opened, QStringList {makerWebFolder() + page});
    QVERIFY(fixture.boxes.shown.isEmpty());
}

// A page that nothing could open is said in a box that shows its address.
void TestFingerWindow::unopenedPageIsSaid()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    item(window, "helpOnTheWebAction")->trigger();
    QCOMPARE(fixture.urls.opened.size(), 1);
    // Handing the page over says nothing as yet; that nothing could open it becomes known only
    // afterwards.
    QVERIFY(fixture.boxes.shown.isEmpty());

    // The failure is told for the same address that was asked for, and the window answers with its
    // box at once.
    fixture.urls.failToOpen(QUrl(fixture.urls.opened.first()));
    QCOMPARE(fixture.boxes.shown.size(), 1);
    const ScriptedMessageBoxes::Shown &box = fixture.boxes.shown.first();
    QCOMPARE(box.text, QStringLiteral("No program could open this address:\n\n") + makerWebFolder()
                           + QStringLiteral("FingerWumbleHelp.html"));
    QCOMPARE(box.style, BoxStyle::Warning);
    // The box belongs to the window, so it stands over it.
    QCOMPARE(box.parent.data(), &window);
}

// An address whose host is past ASCII is shown as it reads and as it is sent.
void TestFingerWindow::unopenedLookAlikeAddressShowsBothForms()
{
    WindowFixture fixture;
    // Called only to build the window, for without one nobody would show the box.
    fixture.window();
    // U+0430 is a Cyrillic letter that looks like a Latin "a", so the address reads like a
    // different one.
    fixture.urls.failToOpen(QUrl(QString::fromUtf8("http://\u0430pple.com/")));
    QCOMPARE(fixture.boxes.shown.size(), 1);
    // The first line shows the address as it reads. The second shows the host in its ASCII form,
    // where "xn--" gives away that a letter is not what it seems.
    QCOMPARE(fixture.boxes.shown.first().text,
             QString::fromUtf8("No program could open this address:\n\nhttp://\u0430pple.com/\n"
                               "http://xn--pple-43d.com/"));
}

void TestFingerWindow::aboutBoxOpensModally()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    bool seen = false;
    // The About box blocks the action until it is closed, so the look at it is queued first and
    // runs inside the box's event loop.
    QTimer::singleShot(0, &window, [&] {
        // Null if another modal window is up or none at all. The test then fails on seen, and no
        // foreign window is accepted.
        auto *about = dynamic_cast<AboutBox *>(QApplication::activeModalWidget());
        seen = about && about->windowTitle() == QStringLiteral("About....");
        if (about)
            about->accept();
    });
    item(window, "aboutAction")->trigger();
    // Also shows that the timer ran before the action returned, which it could do only while the
    // box was open.
    QVERIFY(seen);
}

// Each query keeps what the pane held. Back and Forward, by the menu, by Alt+Left and Alt+Right
// and by the mouse's buttons, show those pages with the boxes naming their queries; they are
// enabled as there is somewhere to go and no query runs, whatever the Edit menu showed. What
// arrives meanwhile goes to the newest page, said by the label beside the status line; a query
// from an older page drops what stood after it.
void TestFingerWindow::backAndForwardGoThroughTheAnswers()
{
    // Each query has a server of its own, so both the text in the pane and the port in the host
    // box tell which query a page belongs to.
    AnsweringServer first({"first answer\r\n"}), second({"second answer\r\n"}),
        third({"third answer\r\n"});
    for (AnsweringServer *server : {&first, &second, &third})
        QVERIFY(server->listen());
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane *pane = paneOf(window);
    QAction *back = item(window, "backAction");
    QAction *forward = item(window, "forwardAction");
    auto *label = window.findChild<QLabel *>(QStringLiteral("answerLabel"));
    QVERIFY(back && forward && label);
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());
    const auto host = [](const AnsweringServer &server) {
        return QStringLiteral("127.0.0.1:%1").arg(server.port());
    };
    // Runs one query to its end. Every call gives a new page and moves on to it.
    const auto finger = [&](const AnsweringServer &server, const QString &user) {
        hostBoxOf(window)->setEditText(host(server));
        userBoxOf(window)->setText(user);
        pressShortFinger(window);
        QVERIFY(!back->isEnabled()); // while the query runs
        QTRY_VERIFY(!isBusy(window));
    };
    const quint16 port = serverOf(window)->serverPort();
    const auto caller = [&] {
        QCOMPARE(fingerOnce(port), QByteArray("Finger Wumble Server v1.0\r\n"));
    };

    // The start-up lines count as a page, so there is somewhere to go back to after the very first
    // answer.
    finger(first, QStringLiteral("ann"));
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    // The caller's line goes to the page of the first answer, which is the newest one so far, and
    // it must still be there when Back returns to it.
    caller();
    QTRY_VERIFY(pane->text().contains(QStringLiteral("Being fingered by")));
    finger(second, QStringLiteral("bob"));
    finger(third, QString());
    QCOMPARE(pane->pageCount(), 4); // the start-up lines, then the three answers
    QVERIFY(!label->isVisible());
    openMenu(window, "editMenu"); // the menu's rule leaves them as they are
    QVERIFY(back->isEnabled());

    // The pages are start-up, first, second and third. Back goes from third to second, and
    // Alt+Left goes on to first.
    back->trigger();
    QVERIFY(giveFocus(pane));
    pressKey(Qt::Key_Left, Qt::AltModifier);
    QVERIFY(pane->text().startsWith(QStringLiteral("first answer\r\nBeing fingered by")));
    QCOMPARE(hostBoxOf(window)->currentText(), host(first));
    // The user box is set back too, not just the host, so that a press of the button would repeat
    // the query shown.
    QCOMPARE(userBoxOf(window)->text(), QStringLiteral("ann"));
    // The label counts from 1 and includes the start-up lines, so the first answer is number 2.
    QCOMPARE(label->text(), QStringLiteral("Answer 2 of 4"));
    QVERIFY(label->isVisibleTo(&window));
    // Between the status line and the server's indicator.
    auto *status = window.findChild<QLabel *>(QStringLiteral("statusLabel"));
    auto *indicator = window.findChild<QWidget *>(QStringLiteral("serverIndicator"));
    QVERIFY(status && indicator);
    // The label takes its place out of the status line's room, so the layout has to settle before
    // the places are compared.
    QTRY_VERIFY(status->geometry().right() < label->x());
    QVERIFY(label->geometry().right() < indicator->x());
    openMenu(window, "fileMenu");
    // Watching is not offered while an older page is shown.
    QVERIFY(!item(window, "watchAction")->isEnabled());

    pressKey(Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(pane->text(), QStringLiteral("second answer\r\n"));
    QCOMPARE(hostBoxOf(window)->currentText(), host(second));
    // The mouse's extra buttons are pressed over the pane and do the same as the two keys.
    QTest::mouseClick(pane->viewport(), Qt::BackButton);
    QVERIFY(pane->text().startsWith(QStringLiteral("first answer")));
    QTest::mouseClick(pane->viewport(), Qt::ForwardButton);
    QCOMPARE(pane->text(), QStringLiteral("second answer\r\n"));

    // A caller meanwhile goes to the newest page.
    caller();
    // The page shown does not change under the reader; only the label tells that the newest page
    // has grown.
    QTRY_COMPARE(label->text(), QStringLiteral("Answer 3 of 4, new lines below"));
    QCOMPARE(pane->text(), QStringLiteral("second answer\r\n"));
    QVERIFY(forward->isEnabled());

    // Enter from here fingers the query shown, and what stood after it goes.
    pressShortFinger(window);
    QTRY_VERIFY(!isBusy(window));
    // The server has been asked twice for the same user, so the boxes that Back had filled were
    // what was sent.
    QCOMPARE(second.received, QByteArray("bob\r\nbob\r\n"));
    QCOMPARE(pane->text(), QStringLiteral("second answer\r\n"));
    // The new answer is the newest page, so the label has nothing to say and goes.
    QVERIFY(!label->isVisibleTo(&window));
    // The third answer is dropped and the new one takes its place: start-up, first, second and
    // second again make four.
    QCOMPARE(pane->pageCount(), 4);
    for (int page = 0; page < pane->pageCount(); ++page) {
        // Goes through all the pages, since the dropped answer must not be reachable from
        // anywhere.
        pane->showPage(page);
        QVERIFY2(!pane->text().contains(QStringLiteral("third answer")), qPrintable(pane->text()));
    }
}

// Past the bound the oldest answers go; the status bar says so the first time.
void TestFingerWindow::oldestAnswersGoSaidOnce()
{
    AnsweringServer server({"answer\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    // An answer takes 4 MiB: beside the newest one, one more is kept.
    paneOf(window)->setMemoryLimit(qint64(9) * 1024 * 1024);
    // Two pages of 4 MiB come to 8 and fit under the limit of 9; a third would make 12, so the
    // oldest has to go.
    hostBoxOf(window)->setEditText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    QString said;
    for (int query = 0; query < 4; ++query) {
        pressShortFinger(window);
        QTRY_VERIFY(!isBusy(window));
        // The second query makes the third page, after the start-up lines and the first answer, so
        // this is when something is dropped for the first time.
        if (query == 1)
            said = window.statusBar()->currentMessage();
        // The message is cleared after the third query. If the fourth, which drops a page too,
        // said it again, it would be seen below.
        if (query == 2)
            window.statusBar()->clearMessage();
    }
    QCOMPARE(said,
             QStringLiteral("Back keeps at most 20 earlier answers and 256 MiB in all: the oldest "
                            "went"));
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    // What is left is the newest answer and the one before it.
    QCOMPARE(paneOf(window)->pageCount(), 2);
}

QTEST_MAIN(TestFingerWindow)
#include "tst_fingerwindow.moc"
