#include "shell/aboutbox.h"
#include "shell/fingerwindow.h"
#include "shell/outputpane.h"

#include "mail/sendform.h"
#include "platform/maker.h"
#include "platform/twips.h"
#include "server/fingerserver.h"
#include "server/fingerserversetup.h"

#include "answeringserver.h"
#include "server_fingercaller.h"
#include "shell_windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

static QAction *item(FingerWindow &window, const char *name)
{
    return window.findChild<QAction *>(QString::fromLatin1(name));
}

// Opens a top menu the way a click or its access key does: its rule runs first.
static void openMenu(FingerWindow &window, const char *name)
{
    QMenu *menu = window.findChild<QMenu *>(QString::fromLatin1(name));
    QVERIFY(menu);
    emit menu->aboutToShow();
}

// A real key goes to the focus widget of the active window: make the box that widget.
static bool giveFocus(QWidget *box)
{
    QWidget *window = box->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    box->setFocus();
    return QTest::qWaitFor([box] { return box->hasFocus(); });
}

static void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

// The letters marked with "&" in the captions a window shows itself: its menu bar's titles,
// its buttons, labels and frames. Items inside a menu have keys of their own once it is open.
static QStringList accessKeys(const QWidget *window)
{
    QStringList captions;
    for (const QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        for (const QAction *action : bar->actions())
            captions << action->text();
    }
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
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty())
            keys << key.toString();
    }
    return keys;
}

// One finger caller: sends the query, reads the reply until the server closes.
static QByteArray fingerOnce(quint16 port, const QByteArray &query = "bob\r\n")
{
    FingerCaller caller;
    caller.call(port);
    caller.send(query);
    if (!QTest::qWaitFor([&] { return caller.closed || caller.failed; }, 5000))
        return "(no close)";
    return caller.received;
}

class TestFingerWindow : public QObject
{
    Q_OBJECT

private slots:
    void startupLines_data();
    void startupLines();
    void emptyHostIsRefused();
    void queryRunsOnceAtATime();
    void enterStartsShortFinger_data();
    void enterStartsShortFinger();
    void hostBoxQueriesWhatIsTyped_data();
    void hostBoxQueriesWhatIsTyped();
    void hostShownAtStartIsSelected();
    void statusLineShowsPlainText();
    void paneFillsWindowOnResize();
    void windowIsCentredByItsOuterSize();

    void serverAnswersAndLogsCallers();
    void serverThatCannotListenIsReported();
    void historyAndProfileSurviveRestart();
    void callersAnsweredWhileSetupIsOpen();

    void menuRules_data();
    void menuRules();
    void copyAndSelectAllUseExactPaneText();
    void shortcutsActOnThePaneAsItIs();
    void accessKeysAreUnique_data();
    void accessKeysAreUnique();
    void accessKeysOpenMenuAndStartQuery();
    void saveAndPrintTakeThePane();
    void webItemsOpenTheirPages_data();
    void webItemsOpenTheirPages();
    void aboutBoxOpensModally();
};

void TestFingerWindow::startupLines_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "127.0.0.1";
    QTest::newRow("three-blanks") << "   " << "127.0.0.1";
    QTest::newRow("real") << "192.0.2.7" << "192.0.2.7";
    QTest::newRow("blanks-kept-around-real") << " 192.0.2.7 " << " 192.0.2.7 ";
}

void TestFingerWindow::startupLines()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    WindowFixture fixture({address, QStringLiteral("testhost"), QStringLiteral("Qt sockets"),
                           1023.5});
    FingerWindow &window = fixture.window();

    const QString text = window.outputPane()->text();
    QVERIFY2(text.startsWith(QStringLiteral("Local Address: ") + shown + QStringLiteral("\r\n"
                             "Local Hostname: testhost\r\n"
                             "Winsock: Qt sockets\r\n"
                             "Max Sockets Available: 1024\r\n"
                             "\r\n"
                             "Finger Client Ready!\r\n"
                             "Starting Finger Server\r\n")),
             qPrintable(text));
    QCOMPARE(window.statusText(), QStringLiteral("Finger Wumble is ready for action!"));
    QVERIFY(!window.isBusy());
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("Command1"))->isEnabled());
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("Command3"))->isEnabled());
}

void TestFingerWindow::emptyHostIsRefused()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    window.hostBox()->setEditText(QString());
    window.userBox()->setFocus();

    window.longFinger();

    QCOMPARE(fixture.boxes.shown.size(), 1);
    QCOMPARE(fixture.boxes.shown[0].text, QStringLiteral("Please enter a Host name"));
    QCOMPARE(fixture.boxes.shown[0].style, BoxStyle::Exclamation);
    QCOMPARE(fixture.boxes.shown[0].title, QStringLiteral("Finger Wumble"));
    QCOMPARE(window.statusText(), QStringLiteral("Please enter a Host name"));
    QVERIFY(!window.isBusy());
    QVERIFY(window.outputPane()->isEmpty());
}

void TestFingerWindow::queryRunsOnceAtATime()
{
    AnsweringServer server({"Login: bob\r\n", "Plan:\nnone\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    window.hostBox()->setEditText(QStringLiteral("127.0.0.1"));
    window.userBox()->setText(QStringLiteral("bob"));

    window.shortFinger();
    QVERIFY(window.isBusy());
    QVERIFY(window.outputPane()->isEmpty());
    window.longFinger(); // refused while the first runs: nothing changes
    QCOMPARE(window.statusText(), QStringLiteral("Connecting to 127.0.0.1"));

    QTRY_VERIFY(!window.isBusy());
    QCOMPARE(server.received, QByteArray("bob\r\n"));
    QCOMPARE(window.outputPane()->text(), QStringLiteral("Login: bob\r\nPlan:\nnone\r\n"));
    QCOMPARE(window.statusText(), QStringLiteral("Finger Wumble Finger Client 1.0"));
}

void TestFingerWindow::enterStartsShortFinger_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("host-box") << "text2" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("host-box-shift")
        << "text2" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("host-box-keypad")
        << "text2" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("user-box") << "Text3" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
}

void TestFingerWindow::enterStartsShortFinger()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    window.hostBox()->setEditText(QStringLiteral("127.0.0.1"));
    QVERIFY(giveFocus(box == QLatin1String("text2") ? static_cast<QWidget *>(window.hostBox())
                                                    : window.userBox()));

    pressKey(key, modifiers);
    QVERIFY(window.isBusy());
    pressKey(key, modifiers); // consumed while busy, starts nothing
    QTRY_COMPARE(window.statusText(), QStringLiteral("Error trying to connect to 127.0.0.1"));
    QVERIFY(!window.isBusy());
    // The history took the host once; the combo box itself added nothing on Enter.
    QCOMPARE(window.hostBox()->count(), 1);
}

// The query goes to the host as typed, even where it is the start of a history entry or the
// same entry in other letters; the box completes nothing and keeps the text when left.
void TestFingerWindow::hostBoxQueriesWhatIsTyped_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("start-of-entry") << "127.0.0.15" << "127.0.0.1";
    QTest::newRow("other-letters") << "LocalHost" << "localhost";
}

void TestFingerWindow::hostBoxQueriesWhatIsTyped()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    QVERIFY(fixture.settings.write(QStringLiteral("Setup"), QStringLiteral("Host List0"), stored));
    FingerWindow &window = fixture.window();
    QVERIFY(giveFocus(window.hostBox()));

    QTest::keyClicks(QApplication::focusWidget(), typed);
    QCOMPARE(window.hostBox()->currentText(), typed);
    QVERIFY(giveFocus(window.userBox())); // leaving the box keeps the text as typed
    QCOMPARE(window.hostBox()->currentText(), typed);
    QVERIFY(giveFocus(window.hostBox()));
    pressKey(Qt::Key_Return);
    QCOMPARE(window.statusText(), QStringLiteral("Connecting to ") + typed);
    QTRY_VERIFY(!window.isBusy());
    QCOMPARE(window.hostBox()->itemText(0), typed);
    QCOMPARE(window.hostBox()->itemText(1), stored);
}

// The host box has the focus from the start, with the last host shown: typing replaces it.
void TestFingerWindow::hostShownAtStartIsSelected()
{
    WindowFixture fixture;
    QVERIFY(fixture.settings.write(QStringLiteral("Setup"), QStringLiteral("Host List0"),
                                   QStringLiteral("127.0.0.15")));
    FingerWindow &window = fixture.window();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.hostBox());
    QCOMPARE(window.hostBox()->lineEdit()->selectedText(), QStringLiteral("127.0.0.15"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("127.0.0.1"));
    QCOMPARE(window.hostBox()->currentText(), QStringLiteral("127.0.0.1"));
}

// A host typed as markup shows as typed.
void TestFingerWindow::statusLineShowsPlainText()
{
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    window.hostBox()->setEditText(QStringLiteral("<u>x</u>"));
    window.shortFinger();
    QCOMPARE(window.statusText(), QStringLiteral("Connecting to <u>x</u>"));
    const auto *status = window.findChild<QLabel *>(QStringLiteral("StatusBar1"));
    QVERIFY(status);
    QCOMPARE(status->textFormat(), Qt::PlainText);
    QTRY_VERIFY(!window.isBusy());
}

void TestFingerWindow::paneFillsWindowOnResize()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    window.resize(800, 500);
    QTRY_COMPARE(window.outputPane()->width(), window.centralWidget()->width());
    const QRect pane = window.outputPane()->geometry();
    QCOMPARE(pane.bottom(), window.centralWidget()->height() - 1);
    QCOMPARE(pane.top(), 42);
}

// The designed size is the outer one, frame included, and the frame sits in the middle.
void TestFingerWindow::windowIsCentredByItsOuterSize()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize designed(twips(7065), twips(3945));
    QTRY_COMPARE(window.frameGeometry().size(), designed);
    const QRect screen = window.screen()->availableGeometry();
    QTRY_COMPARE(window.frameGeometry().topLeft(),
                 QPoint(screen.left() + (screen.width() - designed.width()) / 2,
                        screen.top() + (screen.height() - designed.height()) / 2));
}

void TestFingerWindow::serverAnswersAndLogsCallers()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    QVERIFY(window.outputPane()->text().endsWith(
        QStringLiteral("Starting Finger Server\r\nFinger Server Ready!\r\n")));
    window.outputPane()->appendReceivedText(QStringLiteral("answer without line end"));

    const quint16 port = window.fingerServer()->serverPort();
    QCOMPARE(fingerOnce(port), QByteArray("Finger Wumble Server v1.0\r\n"));
    const QString text = window.outputPane()->text();
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral(
                 "answer without line endBeing fingered by (127\\.0\\.0\\.1|localhost)\r\n$"))),
             qPrintable(text));
}

void TestFingerWindow::serverThatCannotListenIsReported()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    WindowFixture fixture;
    fixture.services.listenPort = occupant.serverPort();
    FingerWindow &window = fixture.window();
    const QString text = window.outputPane()->text();
    QVERIFY2(text.contains(QStringLiteral("Starting Finger Server\r\n"
                                          "Finger Server could not start: ")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Finger Server Ready!")));
    QCOMPARE(window.statusText(), QStringLiteral("Finger Wumble is ready for action!"));
}

void TestFingerWindow::historyAndProfileSurviveRestart()
{
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    {
        FingerWindow &window = fixture.window();
        window.fingerValues().UserRealName = QStringLiteral("Ann");
        for (const char *host : {"127.0.0.1", "localhost", "127.0.0.1", "::1"}) {
            window.hostBox()->setEditText(QString::fromLatin1(host));
            window.shortFinger();
            QTRY_VERIFY(!window.isBusy());
        }
        QCOMPARE(window.hostBox()->currentText(), QStringLiteral("::1"));
        window.close();
        fixture.created.reset();
    }
    QSettings stored(fixture.settings.fileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Setup/Host List0")).toString(), QStringLiteral("::1"));
    QCOMPARE(stored.value(QStringLiteral("Setup/Host List3")).toString(), QString());

    FingerWindow &again = fixture.window();
    QStringList entries;
    for (int i = 0; i < again.hostBox()->count(); ++i)
        entries << again.hostBox()->itemText(i);
    QCOMPARE(entries, (QStringList{"::1", "localhost", "127.0.0.1"}));
    QCOMPARE(again.hostBox()->currentText(), QStringLiteral("::1"));
    QCOMPARE(again.fingerValues().UserRealName, QStringLiteral("Ann"));
}

void TestFingerWindow::callersAnsweredWhileSetupIsOpen()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    const quint16 port = window.fingerServer()->serverPort();

    QByteArray whileOpen;
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = qobject_cast<FingerServerSetup *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        whileOpen = fingerOnce(port);
        dialog->nameBox()->setText(QStringLiteral("Ann"));
        dialog->okButton()->click();
    });
    item(window, "mnuServer")->trigger(); // modal: returns when the dialog has closed

    QCOMPARE(whileOpen, QByteArray("Finger Wumble Server v1.0\r\n"));
    QCOMPARE(fingerOnce(port, "/W ann\r\n"),
             QByteArray("Name: Ann\r\n\r\n\r\nFinger Wumble Server v1.0\r\n"));
}

void TestFingerWindow::menuRules_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("paneText");
    QTest::addColumn<bool>("selection");
    // save and print, copy, select all, server, about
    QTest::addColumn<QList<bool>>("enabled");

    QTest::newRow("busy") << true << "text\r\n" << true << QList<bool>{false, false, false, false, false};
    QTest::newRow("idle-empty") << false << "" << false << QList<bool>{false, false, false, true, true};
    QTest::newRow("idle-text") << false << "text\r\n" << false << QList<bool>{true, false, true, true, true};
    QTest::newRow("idle-selection") << false << "text\r\n" << true << QList<bool>{true, true, true, true, true};
}

void TestFingerWindow::menuRules()
{
    QFETCH(bool, busy);
    QFETCH(QString, paneText);
    QFETCH(bool, selection);
    QFETCH(QList<bool>, enabled);

    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    window.outputPane()->clear();
    window.outputPane()->appendReceivedText(paneText);
    if (selection)
        window.outputPane()->setSelection(0, 2);
    window.setBusy(busy);

    for (const char *menu : {"mnuFile", "mnuEdit", "mnuSetup", "mnuHelp"})
        openMenu(window, menu);

    QCOMPARE(item(window, "mnuSave")->isEnabled(), enabled[0]);
    QCOMPARE(item(window, "mnuPrint")->isEnabled(), enabled[0]);
    QCOMPARE(item(window, "mnuCopy")->isEnabled(), enabled[1]);
    QCOMPARE(item(window, "mnuSelect")->isEnabled(), enabled[2]);
    QCOMPARE(item(window, "mnuServer")->isEnabled(), enabled[3]);
    QCOMPARE(item(window, "mnuAbout")->isEnabled(), enabled[4]);
    for (const char *always : {"mnuHelpWeb", "mnuEmail", "mnuAboutVorpel", "mnuFWHome",
                               "mnuFreestuff", "mnuSearch", "mnuLandVorpel"})
        QVERIFY2(item(window, always)->isEnabled(), always);
}

void TestFingerWindow::copyAndSelectAllUseExactPaneText()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane *pane = window.outputPane();
    pane->clear();
    pane->appendReceivedText(QStringLiteral("one\r\ntwo\r\nthree"));

    pane->setSelection(2, 6);
    item(window, "mnuCopy")->trigger();
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("e\r\ntwo"));

    item(window, "mnuSelect")->trigger();
    QCOMPARE(pane->selectionStart(), 0);
    QCOMPARE(pane->selectionLength(), pane->text().size());
    QVERIFY(pane->hasFocus() || !window.isActiveWindow());
    openMenu(window, "mnuEdit");
    QVERIFY(item(window, "mnuCopy")->isEnabled());
    item(window, "mnuCopy")->trigger();
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("one\r\ntwo\r\nthree"));

    pane->setSelection(0, 0); // a copy of nothing leaves the clipboard as the user had it
    fixture.clipboard.setText(QStringLiteral("kept"));
    item(window, "mnuCopy")->trigger();
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("kept"));
}

// Ctrl+A and Ctrl+C take the pane as it is at the key, whatever the Edit menu showed last.
void TestFingerWindow::shortcutsActOnThePaneAsItIs()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane *pane = window.outputPane();
    pane->clear();
    pane->appendReceivedText(QStringLiteral("one\r\ntwo\r\n"));
    openMenu(window, "mnuEdit"); // nothing selected: Copy disabled
    QVERIFY(!item(window, "mnuCopy")->isEnabled());
    QVERIFY(giveFocus(pane));

    pressKey(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(pane->selectionLength(), pane->text().size());
    pressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("one\r\ntwo\r\n"));

    // Nothing selected, though Copy was enabled when the menu was last opened.
    openMenu(window, "mnuEdit");
    QVERIFY(item(window, "mnuCopy")->isEnabled());
    pane->setSelection(0, 0);
    fixture.clipboard.setText(QStringLiteral("kept"));
    pressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("kept"));

    // While a query runs the menu's rule holds for the keys as well.
    window.setBusy(true);
    pane->setSelection(0, 3);
    pressKey(Qt::Key_C, Qt::ControlModifier);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(fixture.clipboard.text(), QStringLiteral("kept"));
    QCOMPARE(pane->selectionLength(), 3);
    window.setBusy(false);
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
    std::unique_ptr<QWidget> shown;
    if (window == QLatin1String("setup"))
        shown = std::make_unique<FingerServerSetup>(fixture.window().fingerValues(),
                                                    fixture.boxes);
    else if (window == QLatin1String("mail"))
        shown = std::make_unique<SendForm>(MailServer(), fixture.boxes, fixture.clipboard);
    else if (window == QLatin1String("about"))
        shown = std::make_unique<AboutBox>(fixture.urls, nullptr);
    const QStringList keys = accessKeys(shown ? shown.get() : &fixture.window());
    QVERIFY(!keys.isEmpty());
    for (const QString &key : keys)
        QVERIFY2(keys.count(key) == 1, qPrintable(key + QStringLiteral(" in ") + keys.join(u' ')));
}

// Alt+F opens the File menu and leaves the focus where it was; the button has its own key.
void TestFingerWindow::accessKeysOpenMenuAndStartQuery()
{
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    window.hostBox()->setEditText(QStringLiteral("127.0.0.1"));
    QVERIFY(giveFocus(window.hostBox()));

    auto *shortButton = window.findChild<QPushButton *>(QStringLiteral("Command1"));
    pressKey(Qt::Key_F, Qt::AltModifier);
    auto *fileMenu = window.findChild<QMenu *>(QStringLiteral("mnuFile"));
    QTRY_VERIFY(fileMenu->isVisible());
    QVERIFY(window.focusWidget() != shortButton);
    fileMenu->close();
    QVERIFY(!window.isBusy());
    QVERIFY(giveFocus(window.hostBox()));

    QCOMPARE(shortButton->text(), QStringLiteral("Sh&ort Finger"));
    pressKey(Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(window.statusText(), QStringLiteral("Error trying to connect to 127.0.0.1"));
}

void TestFingerWindow::saveAndPrintTakeThePane()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    window.outputPane()->clear();
    window.outputPane()->appendReceivedText(QStringLiteral("A\r\nB\r\n"));

    fixture.saveDialog.path = fixture.dir.filePath(QStringLiteral("log.txt"));
    item(window, "mnuSave")->trigger();
    QCOMPARE(fixture.saveDialog.offeredNames, QStringList{"Finger Wumble Log.txt"});
    QTRY_VERIFY(!window.isBusy()); // the file is written off the GUI thread
    QFile log(fixture.saveDialog.path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().endsWith(";\r\n\r\nA\r\nB\r\n\r\n\r\n"));

    const QString status = window.statusText();
    item(window, "mnuPrint")->trigger();
    QCOMPARE(window.statusText(), QStringLiteral("Printing Message..."));
    QTRY_COMPARE(window.statusText(), status);
    QVERIFY(QFileInfo(fixture.dir.filePath(QStringLiteral("printed.pdf"))).size() > 0);
    QVERIFY(fixture.boxes.shown.isEmpty());
}

void TestFingerWindow::webItemsOpenTheirPages_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("page");
    QTest::newRow("help") << "mnuHelpWeb" << "FingerWumbleHelp.html";
    QTest::newRow("about-vorpel") << "mnuAboutVorpel" << "about.html";
    QTest::newRow("homepage") << "mnuFWHome" << "FingerWumble.html";
    QTest::newRow("freestuff") << "mnuFreestuff" << "downloads.html";
    QTest::newRow("search") << "mnuSearch" << "search.html";
    QTest::newRow("land") << "mnuLandVorpel" << "index.html";
}

void TestFingerWindow::webItemsOpenTheirPages()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, page);
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    item(window, menuItem.toLatin1().constData())->trigger();
    QCOMPARE(fixture.urls.opened, QStringList{makerWebFolder() + page});
    QVERIFY(fixture.boxes.shown.isEmpty());
}

void TestFingerWindow::aboutBoxOpensModally()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    bool seen = false;
    QTimer::singleShot(0, &window, [&] {
        auto *about = dynamic_cast<AboutBox *>(QApplication::activeModalWidget());
        seen = about && about->windowTitle() == QStringLiteral("About....");
        if (about)
            about->accept();
    });
    item(window, "mnuAbout")->trigger();
    QVERIFY(seen);
}

QTEST_MAIN(TestFingerWindow)
#include "tst_fingerwindow.moc"
