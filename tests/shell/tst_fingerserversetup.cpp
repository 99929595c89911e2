/*
 * Exercises the finger server's setup dialog through its boxes and buttons, and checks what it
 * shows, what OK or Cancel leaves in the profile, and how it treats focus, captions and callers. A
 * test takes its FingerValues from storedProfile and hands them to a FingerServerSetup, together
 * with message boxes that record instead of waiting for a user. The dialog writes into the
 * caller's own values, so a test reads the same object again after the click. Methods ending in
 * _data supply the rows that Qt Test feeds, one run each, to the method named without that ending.
 * The last test puts a FingerServer on the loopback address beside the dialog, to show when a new
 * reply takes effect.
 */
#include "profile/fingervalues.h"
#include "scriptedmessageboxes.h"
#include "server/fingerreply.h"
#include "server/fingerserver.h"
#include "server_fingercaller.h"
#include "shell/fingerserversetup.h"
#include "shell/translators.h"

#include "gui/twips.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The description holds CR LF as a stored profile does. The reply is a text that no profile would
// build, so a test can tell a rebuilt reply from one left alone.
FingerValues storedProfile()
{
    FingerValues values;
    values.realName = u"Ann"_s;
    values.email = u"ann@example.org"_s;
    values.homepage = u"http://example.org/"_s;
    values.description = u"line one\r\nline two"_s;
    values.reply = u"the reply of start-up"_s;
    return values;
}

// Puts the fields in the order of the "after" column in ok_data. Comparing lists lets a failure
// name the index that differs, so 4 means the reply.
QStringList profileOf(const FingerValues &values)
{
    return {values.realName, values.email, values.homepage, values.description, values.reply};
}

// A translation that gives the Cancel button a caption of its own.
class CancelCaption final : public QTranslator
{
public:
    explicit CancelCaption(QString caption) : text(std::move(caption)) {}
    // A QTranslator that has loaded no file counts as empty. This one carries its text itself, so
    // it must say that it is not.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "not translated here", and Qt goes on to the next translator or the
        // source text. So every caption but this one passes through untouched.
        return qstrcmp(context, "FingerServerSetup") == 0 && qstrcmp(source, "&Cancel") == 0
                   ? text
                   : QString();
    }

private:
    QString text;
};

// Where the button's style draws the caption, inside its frame.
int captionRoom(const QPushButton *button)
{
    // initFrom copies the widget's rectangle, state, palette and font metrics, but knows nothing
    // of what is special to a push button.
    QStyleOptionButton option;
    option.initFrom(button);
    // Some styles keep room around a button that can become the default one. Without this feature
    // the measured room could be wider than what the caption really gets.
    if (button->autoDefault() || button->isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

} // namespace

// Qt Test runs the private slots in the order declared here. Each test makes its own values and
// dialog, so no test relies on one before it.
class TestFingerServerSetup : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheProfile();
    void ok_data();
    void ok();
    void emptyNameRefused();
    void cancelChangesNothing();
    void tabOrder();
    void buttonCaptionsShowWhole_data();
    void buttonCaptionsShowWhole();
    void typingSurvivesReactivation();
    void callersAnsweredWhileOpen();
};

void TestFingerServerSetup::loadsTheProfile()
{
    FingerValues values = storedProfile();
    values.homepage.clear();
    ScriptedMessageBoxes boxes;
    FingerServerSetup dialog(values, boxes);
    QCOMPARE(dialog.windowTitle(), u"Finger Server Setup"_s);
    QCOMPARE(dialog.nameBox()->text(), u"Ann"_s);
    QCOMPARE(dialog.emailBox()->text(), u"ann@example.org"_s);
    QCOMPARE(dialog.urlBox()->text(), QString()); // not "http://"
    // QPlainTextEdit parts its lines with a single LF, so the stored CR LF must not show up as an
    // extra character or an empty line.
    QCOMPARE(dialog.descriptionBox()->toPlainText(), u"line one\nline two"_s);
}

// The boxes as typed, and what OK leaves in the profile and the reply.
void TestFingerServerSetup::ok_data()
{
    QTest::addColumn<QStringList>("typed"); // name, e-mail, URL, description; null = untouched
    QTest::addColumn<QStringList>("after"); // name, e-mail, homepage, description, reply

    QTest::newRow("untouched")
        << QStringList {QString(), QString(), QString(), QString()}
        << QStringList {u"Ann"_s, u"ann@example.org"_s, u"http://example.org/"_s,
                        u"line one\r\nline two"_s,
                        u"Name: Ann\r\nEmail: ann@example.org\r\nWWW: http://example.org/\r\n"
                        "\r\nline one\r\nline two"_s};
    // Two blanks count as an e-mail address: they are stored, and the line reads "Email:" followed
    // by the label's own blank and these two.
    QTest::newRow("spaces-only-email-kept")
        << QStringList {QString(), u"  "_s, QString(), QString()}
        << QStringList {u"Ann"_s, u"  "_s, u"http://example.org/"_s, u"line one\r\nline two"_s,
                        u"Name: Ann\r\nEmail:   \r\nWWW: http://example.org/\r\n"
                        "\r\nline one\r\nline two"_s};
    // Here the profile and the reply part ways: the reply loses its Email line, while the profile
    // keeps the address it had.
    QTest::newRow("empty-email-drops-line")
        << QStringList {QString(), u""_s, QString(), QString()}
        << QStringList {u"Ann"_s, u"ann@example.org"_s, u"http://example.org/"_s,
                        u"line one\r\nline two"_s,
                        u"Name: Ann\r\nWWW: http://example.org/\r\n\r\nline one\r\nline two"_s};
    QTest::newRow("bare-http-with-spaces-dropped")
        << QStringList {QString(), QString(), u" http:// "_s, QString()}
        << QStringList {u"Ann"_s, u"ann@example.org"_s, u"http://example.org/"_s,
                        u"line one\r\nline two"_s,
                        u"Name: Ann\r\nEmail: ann@example.org\r\n\r\nline one\r\nline two"_s};
    // The blank line that sets off the description goes with it, so the reply ends right after the
    // WWW line.
    QTest::newRow("spaces-only-description-dropped")
        << QStringList {QString(), QString(), QString(), u"   "_s}
        << QStringList {u"Ann"_s, u"ann@example.org"_s, u"http://example.org/"_s,
                        u"line one\r\nline two"_s,
                        u"Name: Ann\r\nEmail: ann@example.org\r\nWWW: http://example.org/\r\n"_s};
    // The box gives "eins" LF "zwei"; both the profile and the reply get CR LF. The letters past
    // ASCII show that the text is kept as Unicode on the way.
    QTest::newRow("typed-lines-become-cr-lf")
        << QStringList {u"Jürgen"_s, QString(), QString(), u"eins\nzwei ☃"_s}
        << QStringList {u"Jürgen"_s, u"ann@example.org"_s, u"http://example.org/"_s,
                        u"eins\r\nzwei ☃"_s,
                        u"Name: Jürgen\r\nEmail: ann@example.org\r\nWWW: http://example.org/\r\n"
                        "\r\neins\r\nzwei ☃"_s};
}

// Uses open() and not exec(), so the test goes on while the dialog is up and can fill the boxes
// itself.
void TestFingerServerSetup::ok()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, after);

    FingerValues values = storedProfile();
    ScriptedMessageBoxes boxes;
    FingerServerSetup dialog(values, boxes);
    dialog.open();
    // A null entry leaves the box with what the dialog loaded. An entry that is empty but not null
    // would still be set, and so clears the box.
    if (!typed[0].isNull())
        dialog.nameBox()->setText(typed[0]);
    if (!typed[1].isNull())
        dialog.emailBox()->setText(typed[1]);
    if (!typed[2].isNull())
        dialog.urlBox()->setText(typed[2]);
    if (!typed[3].isNull())
        dialog.descriptionBox()->setPlainText(typed[3]);
    // mouseClick delivers press and release before it returns, so the result can be read at once,
    // without waiting.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(profileOf(values), after);
}

void TestFingerServerSetup::emptyNameRefused()
{
    FingerValues values = storedProfile();
    ScriptedMessageBoxes boxes;
    FingerServerSetup dialog(values, boxes);
    dialog.show();
    // A widget has the keyboard focus only in the active window, so the focus check below needs
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.nameBox()->clear();
    // The focus is moved off the name box first. Otherwise the later check would pass even if the
    // refusal never brought it back.
    dialog.emailBox()->setFocus();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown.first().text, u"Please enter your name!"_s);
    QCOMPARE(boxes.shown.first().style, BoxStyle::Critical);
    QVERIFY(dialog.isVisible());
    QTRY_VERIFY(dialog.nameBox()->hasFocus());
    // The refusal comes before anything is stored: the old name, and the old reply too, are still
    // there.
    QCOMPARE(profileOf(values), profileOf(storedProfile()));
}

// The dialog lives in an inner block, so the values are compared after it is destroyed, and a
// write as late as its destructor would be caught.
void TestFingerServerSetup::cancelChangesNothing()
{
    FingerValues values = storedProfile();
    ScriptedMessageBoxes boxes;
    {
        FingerServerSetup dialog(values, boxes);
        dialog.open();
        dialog.nameBox()->setText(u"Bob"_s);
        dialog.emailBox()->clear();
        dialog.descriptionBox()->setPlainText(u"new"_s);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(profileOf(values), profileOf(storedProfile()));
    // A second dialog on the same values shows the old texts, so no edit was left behind for the
    // next opening.
    FingerServerSetup reopened(values, boxes);
    QCOMPARE(reopened.nameBox()->text(), u"Ann"_s);
    QCOMPARE(reopened.emailBox()->text(), u"ann@example.org"_s);
}

// Tab goes name, e-mail, URL, description, OK, Cancel, and each box is selected whole.
void TestFingerServerSetup::tabOrder()
{
    FingerValues values = storedProfile();
    ScriptedMessageBoxes boxes;
    FingerServerSetup dialog(values, boxes);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(dialog.nameBox()->hasFocus());
    // The list begins with the second stop, since the name box holds the focus already.
    const QList<QWidget *> order {dialog.emailBox(), dialog.urlBox(), dialog.descriptionBox(),
                                  dialog.okButton(), dialog.cancelButton()};
    for (QWidget *next : order) {
        // The key goes to whichever widget has the focus now, so each step starts where the last
        // one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
        // The two buttons match neither this cast nor the one below; for them only the focus is
        // checked.
        if (auto *line = qobject_cast<QLineEdit *>(next))
            QTRY_COMPARE(line->selectedText(), line->text());
        // Only the lengths are compared: selectedText has U+2029 where toPlainText has LF. Both
        // count one character a line break, so "line one" and "line two" give 17 either way.
        if (auto *text = qobject_cast<QPlainTextEdit *>(next))
            QTRY_COMPARE(text->textCursor().selectedText().size(), text->toPlainText().size());
    }
}

void TestFingerServerSetup::buttonCaptionsShowWhole_data()
{
    QTest::addColumn<QStringList>("languages"); // none: English
    QTest::addColumn<QString>("ownCaption");    // a translation of Cancel of the test's own
    QTest::addColumn<QString>("cancel");

    QTest::newRow("english") << QStringList() << QString() << u"&Cancel"_s;
    QTest::newRow("german") << QStringList {u"de"_s} << QString() << u"&Abbrechen"_s;
    // No language is loaded here, so the caption comes from CancelCaption. It needs more room than
    // the button has even when the text is made smaller.
    QTest::newRow("too-long-for-any-size")
        << QStringList() << u"&Discard all of it now"_s << u"&Discard all of it now"_s;
}

// OK and Cancel keep their places at the form's right, a longer caption shows whole in its
// button, at a smaller size or in a wider button, and the two never run into each other.
void TestFingerServerSetup::buttonCaptionsShowWhole()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, ownCaption);
    QFETCH(QString, cancel);

    // The translators go in before the dialog is built, so that its captions are looked up with
    // them in place.
    Translators translators(languages);
    translators.install();
    CancelCaption own(ownCaption);
    // Qt asks the translator installed last first, so this caption wins over one from a language.
    if (!ownCaption.isEmpty())
        QCoreApplication::installTranslator(&own);
    FingerValues values = storedProfile();
    ScriptedMessageBoxes boxes;
    FingerServerSetup dialog(values, boxes);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QPushButton *ok = dialog.okButton();
    const QPushButton *cancelButton = dialog.cancelButton();
    QCOMPARE(cancelButton->text(), cancel);
    for (const QPushButton *button : {ok, cancelButton}) {
        // TextShowMnemonic leaves the "&" out of the width, as the button does when it draws:
        // "&Cancel" is measured as "Cancel".
        const int needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        QVERIFY2(needed <= captionRoom(button), qPrintable(u"\"%1\" needs %2 pixels, has %3"_s.arg(
                                                    button->text(), QString::number(needed),
                                                    QString::number(captionRoom(button)))));
        QVERIFY(dialog.rect().contains(button->geometry()));
        // A caption may be shrunk to fit, but not below 6 points; past that the button has to
        // grow.
        QVERIFY(button->font().pointSizeF() >= 6.0);
    }
    // The designed places in twips, as x, y, width and height. OK ends at 2520 + 855 = 3375 and
    // Cancel starts at 3480, which leaves a gap of 105.
    const QRect designedOk = twipsRect(2520, 2640, 855, 300);
    const QRect designedCancel = twipsRect(3480, 2640, 855, 300);
    // Only Cancel's right edge and the gap are fixed, not the widths. A wider Cancel therefore
    // grows to the left and pushes OK along with it.
    QCOMPARE(cancelButton->geometry().right(), designedCancel.right());
    QCOMPARE(cancelButton->geometry().left() - ok->geometry().right(),
             designedCancel.left() - designedOk.right());
    // If one caption is shrunk, both buttons take the smaller size.
    QCOMPARE(ok->font(), cancelButton->font());
    QCoreApplication::removeTranslator(&own);
}

// The name shown on opening is selected; switching to another window and back selects nothing,
// so the next key goes on from where the user was.
void TestFingerServerSetup::typingSurvivesReactivation()
{
    FingerValues values = storedProfile();
    ScriptedMessageBoxes boxes;
    FingerServerSetup dialog(values, boxes);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_COMPARE(QApplication::focusWidget(), dialog.nameBox());
    QCOMPARE(dialog.nameBox()->selectedText(), u"Ann"_s);

    // Taking the focus selects the whole description, so the keys typed next replace the stored
    // two lines.
    dialog.descriptionBox()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), dialog.descriptionBox());
    QTest::keyClicks(QApplication::focusWidget(), u"I finger"_s);
    // A second window of the same program takes the activation away, and the dialog then gets it
    // back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_COMPARE(QApplication::focusWidget(), dialog.descriptionBox());
    QTest::keyClicks(QApplication::focusWidget(), u" and am fingered"_s);
    // Had the return selected the text again, the second run of keys would have replaced the first
    // and left only " and am fingered".
    QCOMPARE(dialog.descriptionBox()->toPlainText(), u"I finger and am fingered"_s);
}

// The dialog stands open while the server answers; after OK the next caller gets the new reply.
void TestFingerServerSetup::callersAnsweredWhileOpen()
{
    FingerValues values = storedProfile();
    values.reply.clear();
    FingerServer server;
    // Builds values.reply from the profile's fields, so the first caller sees what a freshly
    // started program would send.
    buildStartupReply(values);
    server.setReply(values.reply);
    // Port 0 lets the system pick a free port; serverPort() tells which one it was.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    ScriptedMessageBoxes boxes;
    FingerServerSetup dialog(values, boxes);
    // As the window does: what OK leaves in the values becomes the server's reply.
    QObject::connect(&dialog, &QDialog::accepted, &server, [&] { server.setReply(values.reply); });
    // open() returns at once, and the event loop that serves the callers keeps running during the
    // waits below.
    dialog.open();
    dialog.nameBox()->setText(u"Bob"_s);

    FingerCaller during;
    during.call(server.serverPort());
    during.send("user\r\n");
    QTRY_VERIFY(during.closed);
    // The name box says Bob by now, but typing alone touches neither the values nor the server, so
    // this caller still reads Ann.
    QVERIFY(during.received.startsWith("Name: Ann\r\n"));
    QVERIFY(dialog.isVisible());

    // accepted is emitted within the click, after the values are written, so the server has its
    // new reply before the next caller connects.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    FingerCaller afterOk;
    afterOk.call(server.serverPort());
    afterOk.send("user\r\n");
    QTRY_VERIFY(afterOk.closed);
    // The server closes the profile's text with a line end and a blank line, then adds its own
    // version line.
    QCOMPARE(afterOk.received,
             "Name: Bob\r\nEmail: ann@example.org\r\nWWW: http://example.org/\r\n\r\n"
             "line one\r\nline two\r\n\r\nFinger Wumble Server v1.0\r\n"_ba);
}

QTEST_MAIN(TestFingerServerSetup)
#include "tst_fingerserversetup.moc"
