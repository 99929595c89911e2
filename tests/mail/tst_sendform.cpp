/*
 * Tests SendForm from the outside: it finds the form's controls by object name, works them with
 * keys and clicks, and checks what the user sees and what reaches a mail server on the loopback
 * address. A test builds a ScriptedMessageBoxes and a FakeClipboard, hands both to a FormUnderTest
 * and calls ready() before touching a control. Sending goes on after the click has returned, so
 * tests wait for the form to hide or a box to be recorded. Most tests share one capture server
 * whose messages pile up, so they compare its count with one taken before the send.
 */
#include "gui/clipboard.h"
#include "mail/maker.h"
#include "mail/sendform.h"
#include "mailtestserver.h"
#include "scriptedmessageboxes.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Holds text for the form instead of the desktop clipboard and remembers what was done to it.
class FakeClipboard final : public Clipboard
{
public:
    void clear() override
    {
        content.clear();
        holdsText = false;
        log << QStringLiteral("clear");
    }
    // The log also records calls made by a test itself, so a test that has already filled the
    // clipboard compares the log with an earlier copy instead of expecting it empty.
    void setText(const QString &text) override
    {
        content = text;
        holdsText = true;
        log << QStringLiteral("set:") + text;
    }
    // Answers from the flag, not from the content, so an empty string that was set still counts as
    // text.
    bool hasText() const override { return holdsText; }
    QString text() const override { return content; }

    QString content;
    bool holdsText = false;
    // Changes in order, such as "clear" or "set:this". Reads leave no entry.
    QStringList log;
};

// The timeout of 10 seconds is half of the 20 seconds the tests wait for a send to end, which
// leaves room for a mail timeout to show up as a complaint first.
MailServer loopback(quint16 port)
{
    MailServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    server.timeout = std::chrono::seconds(10);
    return server;
}

// One form, shown and active, with handles on its controls.
struct FormUnderTest
{
    // A control that is not found leaves a null pointer here; ready() reports that. Tests declare
    // the boxes and the clipboard before this object, so both are destroyed after the form that
    // was given them.
    FormUnderTest(quint16 port, MessageBoxes &boxes, Clipboard &clipboard)
        : form(loopback(port), boxes, clipboard)
    {
        from = form.findChild<QLineEdit *>(QStringLiteral("fromEdit"));
        to = form.findChild<QLineEdit *>(QStringLiteral("toEdit"));
        subject = form.findChild<QLineEdit *>(QStringLiteral("subjectEdit"));
        message = form.findChild<QPlainTextEdit *>(QStringLiteral("messageEdit"));
        send = form.findChild<QPushButton *>(QStringLiteral("sendButton"));
        cancel = form.findChild<QPushButton *>(QStringLiteral("cancelButton"));
        editMenu = form.findChild<QMenu *>(QStringLiteral("editMenu"));
        form.show();
    }

    // Must hold before a test uses the handles: it rules out null controls and waits until the
    // window is active, without which no widget gets the keyboard focus. The cast is there because
    // the wait takes a non-const widget.
    bool ready() const
    {
        return from && to && subject && message && send && cancel && editMenu
               && QTest::qWaitForWindowActive(const_cast<SendForm *>(&form));
    }

    // Gives a box the focus, as a click or Tab would; the keys then go to the focus widget.
    bool focus(QWidget *box)
    {
        // The focus may arrive only after events have been processed, so the result is waited for
        // rather than assumed.
        box->setFocus();
        return QTest::qWaitFor([box] { return box->hasFocus(); });
    }

    // Types at the box's cursor, so a second call on the same box adds to its text. Returns false
    // with nothing typed if the box does not get the focus.
    bool type(QWidget *box, const QString &text)
    {
        if (!focus(box))
            return false;
        QTest::keyClicks(QApplication::focusWidget(), text);
        return true;
    }

    // Looks the action up by object name, hidden ones included. An unknown name gives null, which
    // most callers dereference straight away.
    QAction *action(const char *name) const
    {
        return form.findChild<QAction *>(QLatin1String(name));
    }

    // popup() returns at once, where exec() would block the test. It still emits aboutToShow, so
    // whatever the form does on opening the menu has happened when this returns.
    void openEditMenu()
    {
        editMenu->popup(form.mapToGlobal(QPoint(0, 0)));
        editMenu->close();
    }

    // Owns the widgets the pointers below refer to, so they are valid as long as this object is
    // and must not be deleted.
    SendForm form;
    QLineEdit *from = nullptr;
    QLineEdit *to = nullptr;
    QLineEdit *subject = nullptr;
    QPlainTextEdit *message = nullptr;
    QPushButton *send = nullptr;
    QPushButton *cancel = nullptr;
    QMenu *editMenu = nullptr;
};

// Lists what a user would see: hidden actions are left out and a separator becomes "-".
QStringList visibleCaptions(const QMenu *menu)
{
    QStringList captions;
    for (const QAction *action : menu->actions()) {
        if (action->isVisible())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return captions;
}

} // namespace

// QtTest runs a slot once for each row of the slot with the same name and "_data". Each run builds
// its own form, boxes and clipboard, so no typed text or queued answer carries over.
class TestSendForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void opensWithFixedBoxesAndMenus();
    void sendChecks_data();
    void sendChecks();
    void sentMessageClosesTheFormWithoutAsking();
    void failedSendKeepsEverythingTyped_data();
    void failedSendKeepsEverythingTyped();
    void closeQuestion_data();
    void closeQuestion();
    void editMenuRules_data();
    void editMenuRules();
    void copyCutPasteThroughTheirKeys();
    void fingerCallerAnsweredWhileSending();

private:
    // Shared by the tests that need no special server behaviour. It keeps the mails of earlier
    // tests, so an absolute message count means nothing here.
    std::unique_ptr<MailTestServer> capture;
};

// When this fails QtTest runs none of the test functions, so they can rely on a started server and
// its port.
void TestSendForm::initTestCase()
{
    capture = std::make_unique<MailTestServer>();
    QVERIFY2(capture->start(), qPrintable(capture->errorString()));
}

// QtTest calls this after each data row too, so a wait cursor left behind is reported against the
// row that caused it.
void TestSendForm::cleanup()
{
    // Whatever a test did, the screen must not be left with the wait cursor.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestSendForm::opensWithFixedBoxesAndMenus()
{
    ScriptedMessageBoxes boxes;
    FakeClipboard clipboard;
    FormUnderTest t(capture->port(), boxes, clipboard);
    QVERIFY(t.ready());

    QCOMPARE(t.form.windowTitle(), QStringLiteral("Let's send an email to Vorpel"));
    QCOMPARE(t.to->text(), makerMailbox());
    QCOMPARE(t.subject->text(), QStringLiteral("I'm using Finger Wumble!"));
    QVERIFY(t.to->isReadOnly());
    QVERIFY(t.subject->isReadOnly());
    QVERIFY(t.from->text().isEmpty());
    QVERIFY(t.message->toPlainText().isEmpty());
    QCOMPARE(t.form.focusWidget(), t.from);

    // Tab goes From, message, Send, Cancel, Subject, To and round again.
    const QList<QWidget *> order {t.message, t.send, t.cancel, t.subject, t.to, t.from};
    // The list ends with the From box, where the focus started, so the loop proves a closed ring.
    // It also proves that the message box passes Tab on: a QPlainTextEdit by default inserts a tab
    // character and keeps the focus.
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    const QMenu *fileMenu = t.form.findChild<QMenu *>(QStringLiteral("fileMenu"));
    QVERIFY(fileMenu);
    QCOMPARE(fileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(visibleCaptions(fileMenu), (QStringList {"&Send", "-", "&Close"}));
    QCOMPARE(t.editMenu->title(), QStringLiteral("&Edit"));
    QCOMPARE(visibleCaptions(t.editMenu), (QStringList {"&Copy", "Cu&t", "&Paste"}));
    // actions() counts hidden entries too: seven here against three visible captions means that
    // four are hidden.
    QCOMPARE(t.editMenu->actions().size(), 7);
    QCOMPARE(t.action("undoAction")->text(), QStringLiteral("&Undo"));
    QCOMPARE(t.action("selectAllAction")->text(), QStringLiteral("Select &All"));
    QCOMPARE(t.action("copyAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(t.action("cutAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    QCOMPARE(t.action("pasteAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
}

// clang-format off
void TestSendForm::sendChecks_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("complaint"); // empty: the checks pass and the mail goes out
    QTest::addColumn<QString>("focus");

    const QString noAddress = QStringLiteral("Please give your email address.");
    const QString invalid = QStringLiteral("Please enter a valid email address!");
    const QString noMessage = QStringLiteral("Please enter a message to send to Vorpel.");
    const QString from = QStringLiteral("fromEdit");
    const QString msg = QStringLiteral("messageEdit");

    QTest::newRow("all-empty") << "" << "" << noAddress << from;
    QTest::newRow("no-address") << "" << "hello" << noAddress << from;
    QTest::newRow("at-without-dot") << "me@host" << "" << invalid << from;
    QTest::newRow("dot-without-at") << "me.host" << "hello" << invalid << from;
    // Blanks count as an address that was given, so the complaint is the one about validity.
    QTest::newRow("blanks-only") << "   " << "hello" << invalid << from;
    // A line break in the address could start a header line or an SMTP command of its own, so it
    // is refused although the text has both "@" and a dot.
    QTest::newRow("line-break-adds-header")
        << "me@host.org\r\nBcc: victim@example.org" << "hello" << invalid << from;
    QTest::newRow("lone-lf") << "me@host.org\nRCPT TO:<x@y.z>" << "hello" << invalid << from;
    QTest::newRow("tab") << "me@host.org\t" << "hello" << invalid << from;
    QTest::newRow("no-message") << "me@host.org" << "" << noMessage << msg;
    // The dot may stand before the "@": the check asks for both characters, not for a dot in the
    // host name.
    QTest::newRow("dot-before-at") << "first.last@host" << "hello" << "" << "";
    // Only a message with no characters at all is refused; blanks and line breaks are sent.
    QTest::newRow("message-of-blank-lines") << "me@host.org" << "  \n\n " << "" << "";
}
// clang-format on

void TestSendForm::sendChecks()
{
    QFETCH(QString, from);
    QFETCH(QString, message);
    QFETCH(QString, complaint);
    QFETCH(QString, focus);

    ScriptedMessageBoxes boxes;
    FakeClipboard clipboard;
    FormUnderTest t(capture->port(), boxes, clipboard);
    QVERIFY(t.ready());
    // setText() puts the value in whole, line breaks and tab included; typed as keys, a tab would
    // move the focus instead.
    t.from->setText(from);
    t.message->setPlainText(message);
    const qsizetype before = capture->messages().size();
    QTest::mouseClick(t.send, Qt::LeftButton);

    if (complaint.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!t.form.isVisible(), 20000);
        QCOMPARE(t.form.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.shown.size(), 0);
        QCOMPARE(capture->messages().size(), before + 1);
        // Envelopes count from 0, so the old count is the index of the new mail: with 3 mails
        // before, it is number 3. Its first entry is the sender.
        QCOMPARE(capture->envelope(int(before)).value(0), from);
        return;
    }
    // No waiting here: a refused check must have shown its box by the time the click returns.
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().text, complaint);
    QCOMPARE(boxes.shown.first().style, BoxStyle::Warning);
    QVERIFY(boxes.shown.first().title.isEmpty());
    QVERIFY(t.form.isVisible());
    // The focus moves to the box that has to be corrected.
    QCOMPARE(t.form.focusWidget()->objectName(), focus);
    QCOMPARE(capture->messages().size(), before);
}

void TestSendForm::sentMessageClosesTheFormWithoutAsking()
{
    ScriptedMessageBoxes boxes;
    FakeClipboard clipboard;
    FormUnderTest t(capture->port(), boxes, clipboard);
    QVERIFY(t.ready());
    QVERIFY(t.type(t.from, QStringLiteral("reader@example.org")));
    QVERIFY(t.type(t.message, QStringLiteral("line one")));
    // Return starts a new line in the message box; the mail must carry it as CR LF.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(t.type(t.message, QStringLiteral("line two")));
    const qsizetype before = capture->messages().size();
    QTest::mouseClick(t.send, Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(!t.form.isVisible(), 20000);
    QCOMPARE(t.form.result(), int(QDialog::Accepted));
    QCOMPARE(boxes.shown.size(), 0); // the edited message was sent: nothing to disregard
    const QList<QByteArray> messages = capture->messages();
    QCOMPARE(messages.size(), before + 1);
    // The first CR LF ends the last header, the second is the empty line after the headers, and
    // the third is an empty line that opens the body.
    QVERIFY(messages.last().endsWith("\r\n\r\n\r\nline one\r\nline two\r\n"));
}

void TestSendForm::failedSendKeepsEverythingTyped_data()
{
    QTest::addColumn<QString>("handler"); // empty: nothing listens
    QTest::addColumn<QString>("complaint");
    QTest::addColumn<QString>("details"); // how the box's details begin

    QTest::newRow("nothing-listening")
        << "" << QStringLiteral("Unable to establish connection to SMTP server.")
        << QStringLiteral("Mail server: 127.0.0.1, port %1\nReason: ");
    QTest::newRow("recipient-refused") << "RefuseRecipients"
                                       << QStringLiteral("Your message could not be sent.\n\n"
                                                         "550 5.1.1 No mailbox here by that name")
                                       << QString();
}

void TestSendForm::failedSendKeepsEverythingTyped()
{
    QFETCH(QString, handler);
    QFETCH(QString, complaint);
    QFETCH(QString, details);

    std::unique_ptr<MailTestServer> server;
    // Used as it is when the row names no handler, so that the connection fails; otherwise the
    // port of the started server replaces it.
    quint16 port = MailTestServer::unusedPort();
    if (!handler.isEmpty()) {
        server = std::make_unique<MailTestServer>(handler);
        QVERIFY2(server->start(), qPrintable(server->errorString()));
        port = server->port();
    }
    ScriptedMessageBoxes boxes;
    FakeClipboard clipboard;
    FormUnderTest t(port, boxes, clipboard);
    QVERIFY(t.ready());
    QVERIFY(t.type(t.from, QStringLiteral("reader@example.org")));
    QVERIFY(t.type(t.message, QStringLiteral("Please keep this.")));
    QTest::mouseClick(t.send, Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), 1, 20000);
    QCOMPARE(boxes.shown.first().text, complaint);
    // An empty value demands a box without details. Otherwise only the beginning is compared,
    // since the reason that follows is worded by the system or by Qt.
    if (details.isEmpty())
        QCOMPARE(boxes.shown.first().details, QString());
    else
        QVERIFY2(boxes.shown.first().details.startsWith(details.arg(port)),
                 qPrintable(boxes.shown.first().details));
    QCOMPARE(boxes.shown.first().style, BoxStyle::Warning);
    QVERIFY(boxes.shown.first().title.isEmpty());
    QCOMPARE(boxes.shown.first().parent.data(), &t.form);
    QVERIFY(t.form.isVisible());
    // The form must be ready for another try: button enabled and both texts as typed.
    QVERIFY(t.send->isEnabled());
    QCOMPARE(t.from->text(), QStringLiteral("reader@example.org"));
    QCOMPARE(t.message->toPlainText(), QStringLiteral("Please keep this."));
    if (server)
        QCOMPARE(server->messages().size(), 0);
}

void TestSendForm::closeQuestion_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("how");
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");

    QTest::newRow("untouched-cancel") << false << "cancel" << BoxAnswer::Yes << false << true;
    QTest::newRow("untouched-window-close") << false << "window" << BoxAnswer::Yes << false << true;
    QTest::newRow("edited-cancel-yes") << true << "cancel" << BoxAnswer::Yes << true << true;
    QTest::newRow("edited-cancel-no") << true << "cancel" << BoxAnswer::No << true << false;
    QTest::newRow("edited-menu-close-no") << true << "menu" << BoxAnswer::No << true << false;
    QTest::newRow("edited-menu-close-yes") << true << "menu" << BoxAnswer::Yes << true << true;
    QTest::newRow("edited-window-close-no") << true << "window" << BoxAnswer::No << true << false;
}

void TestSendForm::closeQuestion()
{
    QFETCH(bool, edit);
    QFETCH(QString, how);
    QFETCH(BoxAnswer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);

    ScriptedMessageBoxes boxes;
    // Queued in the rows that expect no question as well; there it stays unused.
    boxes.answers << answer;
    FakeClipboard clipboard;
    FormUnderTest t(capture->port(), boxes, clipboard);
    QVERIFY(t.ready());
    // The address is typed in the "untouched" rows too, which shows that the From box alone does
    // not bring up the question; only the message counts.
    QVERIFY(t.type(t.from, QStringLiteral("reader@example.org")));
    if (edit)
        QVERIFY(t.type(t.message, QStringLiteral("half a thought")));

    if (how == QLatin1String("cancel"))
        QTest::mouseClick(t.cancel, Qt::LeftButton);
    else if (how == QLatin1String("menu"))
        t.action("closeAction")->trigger();
    else
        t.form.close();

    // Checked without waiting: the question is asked and answered before the click, the trigger or
    // close() returns.
    QCOMPARE(boxes.shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(boxes.shown.first().text,
                 QStringLiteral("Are you sure you want to disregard this message?"));
        QCOMPARE(boxes.shown.first().style, BoxStyle::Question);
        QCOMPARE(boxes.shown.first().title, QStringLiteral("Email Wumble 1.0"));
    }
    QCOMPARE(t.form.isVisible(), !closed);
    if (!closed)
        QCOMPARE(t.message->toPlainText(), QStringLiteral("half a thought"));
}

void TestSendForm::editMenuRules_data()
{
    QTest::addColumn<bool>("fromSelected");
    QTest::addColumn<bool>("messageSelected");
    QTest::addColumn<bool>("clipboardText");
    QTest::addColumn<bool>("copyCut");
    QTest::addColumn<bool>("paste");

    // The menu looks at the message box alone, whatever is selected in the From box.
    QTest::newRow("from-selected-only") << true << false << false << false << false;
    QTest::newRow("message-selected") << false << true << false << true << false;
    QTest::newRow("clipboard-text") << true << false << true << false << true;
    QTest::newRow("both") << false << true << true << true << true;
}

void TestSendForm::editMenuRules()
{
    QFETCH(bool, fromSelected);
    QFETCH(bool, messageSelected);
    QFETCH(bool, clipboardText);
    QFETCH(bool, copyCut);
    QFETCH(bool, paste);

    ScriptedMessageBoxes boxes;
    FakeClipboard clipboard;
    // Filled before the form exists, so the form gets no change to react to and has to ask the
    // clipboard.
    if (clipboardText)
        clipboard.setText(QStringLiteral("pasted"));
    FormUnderTest t(capture->port(), boxes, clipboard);
    QVERIFY(t.ready());
    t.message->setPlainText(QStringLiteral("some words"));
    // Comes after setPlainText(), which would drop a selection made earlier.
    if (messageSelected)
        t.message->selectAll();
    t.from->setText(QStringLiteral("reader@example.org"));
    // Puts the focus in the From box, so the check after the menu has opened proves that opening
    // it moves the focus to the message box.
    t.from->setFocus();
    if (fromSelected)
        t.from->selectAll();

    t.openEditMenu();
    QCOMPARE(t.form.focusWidget(), t.message);
    QCOMPARE(t.action("copyAction")->isEnabled(), copyCut);
    QCOMPARE(t.action("cutAction")->isEnabled(), copyCut);
    QCOMPARE(t.action("pasteAction")->isEnabled(), paste);
}

void TestSendForm::copyCutPasteThroughTheirKeys()
{
    ScriptedMessageBoxes boxes;
    FakeClipboard clipboard;
    FormUnderTest t(capture->port(), boxes, clipboard);
    QVERIFY(t.ready());
    QVERIFY(t.type(t.message, QStringLiteral("keep this")));

    // Copy with nothing selected leaves the clipboard as the user had it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    // The log is checked rather than the content, since setting an empty text would leave the
    // content looking the same.
    QVERIFY(clipboard.log.isEmpty());

    // Cut the last word, paste it at the start.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left,
                    Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(clipboard.content, QStringLiteral("this"));
    // Moving one word left from the end of "keep this" selects "this" and not the space before it,
    // so the space stays.
    QCOMPARE(t.message->toPlainText(), QStringLiteral("keep "));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    // The paste goes in at the cursor, which Home has put before "keep ".
    QCOMPARE(t.message->toPlainText(), QStringLiteral("thiskeep "));

    // Pasted line breaks become the box's own.
    clipboard.setText(QStringLiteral("a\r\nb"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    // "a\r\nb" comes in as "a\nb" after "thiskeep ": one line break, with no carriage return left
    // over.
    QCOMPARE(t.message->toPlainText(), QStringLiteral("thiskeep a\nb"));

    // The locked To box gives its text but keeps it.
    QVERIFY(t.focus(t.to));
    t.to->selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    // Cutting from a read-only box acts as a copy: the clipboard gets the address and the box
    // keeps it.
    QCOMPARE(clipboard.content, makerMailbox());
    QCOMPARE(t.to->text(), makerMailbox());

    // A button has no selection: the keys leave the clipboard alone.
    QVERIFY(t.focus(t.send));
    // The log already has entries from the steps above, so it is compared with a copy and not with
    // an empty list.
    const QStringList logBefore = clipboard.log;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard.log, logBefore);

    // The keys act on the box as it is when they are pressed, whatever the menu showed when it
    // was last opened (nothing selected, nothing on the clipboard).
    clipboard.clear();
    // Also takes the focus from the Send button back to the message box, where the next keys are
    // meant to go.
    t.openEditMenu();
    QVERIFY(!t.action("cutAction")->isEnabled());
    QVERIFY(!t.action("pasteAction")->isEnabled());
    t.message->selectAll();
    // Qt does not trigger a disabled action through its shortcut, so this works only if the form
    // does not let the state the menu last showed decide about the keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(t.message->toPlainText(), QString());
    QCOMPARE(clipboard.content, QStringLiteral("thiskeep a\nb"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.message->toPlainText(), QStringLiteral("thiskeep a\nb"));

    // Nothing on the clipboard: Ctrl+V is not even the box's own paste.
    clipboard.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.message->toPlainText(), QStringLiteral("thiskeep a\nb"));
}

// The finger server runs in the same thread as the form. Its caller gets a reply only if the event
// loop keeps turning while a mail is on its way, so a send that blocked would make this test fail.
void TestSendForm::fingerCallerAnsweredWhileSending()
{
    // A finger server stands in for the main window's: it answers each caller on its request.
    const QByteArray reply = "Plan: answering while the mail goes out\r\n";
    QTcpServer finger;
    QVERIFY(finger.listen(QHostAddress::LocalHost, 0));
    connect(&finger, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *caller = finger.nextPendingConnection();
        connect(caller, &QTcpSocket::readyRead, caller, [caller, reply] {
            caller->readAll();
            caller->write(reply);
            // Closes only after the reply has been written out, so the caller gets all of it.
            caller->disconnectFromHost();
        });
        // Without this the socket would stay with the server, its parent, until the end of the
        // test.
        connect(caller, &QTcpSocket::disconnected, caller, &QObject::deleteLater);
    });

    // Keeps the mail unfinished until release(), so the checks in between run at a time when the
    // form is surely still sending.
    MailTestServer slow(QStringLiteral("HoldData"));
    QVERIFY2(slow.start(), qPrintable(slow.errorString()));
    ScriptedMessageBoxes boxes;
    FakeClipboard clipboard;
    FormUnderTest t(slow.port(), boxes, clipboard);
    QVERIFY(t.ready());
    QVERIFY(t.type(t.from, QStringLiteral("reader@example.org")));
    QVERIFY(t.type(t.message, QStringLiteral("held at the server")));
    QTest::mouseClick(t.send, Qt::LeftButton);

    QVERIFY(!t.send->isEnabled());
    // Checked on its own first, because the next line dereferences it.
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    QTcpSocket caller;
    QByteArray answered;
    connect(&caller, &QTcpSocket::readyRead, this, [&] { answered += caller.readAll(); });
    caller.connectToHost(QHostAddress::LocalHost, finger.serverPort());
    // Written before the connection is up; the socket holds the data back and sends it once
    // connected.
    caller.write("someone\r\n");
    // The wait runs the event loop, in which the finger server, this caller and the form all do
    // their work.
    QTRY_COMPARE_WITH_TIMEOUT(answered, reply, 10000);

    // Still sending: the form takes no input meanwhile.
    QVERIFY(t.form.isVisible());
    QVERIFY(!t.send->isEnabled());
    QCOMPARE(slow.messages().size(), 0);
    // Keys typed at the message box meanwhile do not reach it.
    QVERIFY(t.focus(t.message));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("more"));
    // Cancel has no effect during a send: no question appears although the message was edited, and
    // the form stays open.
    QTest::mouseClick(t.cancel, Qt::LeftButton);
    QCOMPARE(t.message->toPlainText(), QStringLiteral("held at the server"));
    QCOMPARE(boxes.shown.size(), 0);

    // Lets the server finish; the form then closes as after any successful send, and exactly one
    // mail has arrived.
    slow.release();
    QTRY_VERIFY_WITH_TIMEOUT(!t.form.isVisible(), 20000);
    QCOMPARE(t.form.result(), int(QDialog::Accepted));
    QCOMPARE(slow.messages().size(), 1);
}

QTEST_MAIN(TestSendForm)
#include "tst_sendform.moc"
