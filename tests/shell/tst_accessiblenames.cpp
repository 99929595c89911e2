/*
 * Asks Qt's accessibility interface which names a screen reader would get from the main window,
 * the server setup dialog and the mail form. Each test compares certain controls with the names
 * expected of them, then sweeps the window with everyControlIsNamed(), which also catches a
 * control added later without a name.
 */
#include "shell/fingerwindow.h"

#include "mail/sendform.h"
#include "profile/fingervalues.h"
#include "shell/fingerserversetup.h"

#include "shell_windowfixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

namespace {

// A null object or one without an accessible interface gives an empty name, so a missing widget
// shows up as a failed comparison and not as a crash.
QString nameOf(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Every control the keyboard can reach has a name a screen reader can say.
void everyControlIsNamed(QWidget *window)
{
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // isVisibleTo() tells whether the widget would show if the window did, so the sweep also
        // works on a dialog that was never shown. A widget with a focus proxy hands its focus on
        // and needs no name itself.
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(window)
            || widget->focusProxy())
            continue;
        // QVERIFY2 returns from this helper only, not from the test that called it. The sweep
        // stops at the first unnamed control, and the test is marked as failed all the same.
        QVERIFY2(!nameOf(widget).isEmpty(),
                 qPrintable(QStringLiteral("%1 \"%2\" has no accessible name")
                                .arg(QLatin1String(widget->metaObject()->className()),
                                     widget->objectName())));
    }
}

// Gives null when no child has that name; callers check the pointer or pass it to nameOf(), which
// copes with null.
QWidget *child(QWidget *window, const char *name)
{
    return window->findChild<QWidget *>(QLatin1String(name));
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowControls_data();
    void mainWindowControls();
    void setupDialogBoxesAreNamedByTheirCaptions();
    void mailFormBoxes();
};

void TestAccessibleNames::mainWindowControls_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("host-box") << QByteArray("hostCombo") << "Hostname:";
    QTest::newRow("username-box") << QByteArray("userEdit") << "Username (optional):";
    QTest::newRow("short-finger") << QByteArray("shortButton") << "Short Finger";
    QTest::newRow("long-finger") << QByteArray("longButton") << "Long Finger";
    QTest::newRow("output-pane") << QByteArray("outputPane") << "Output";
    // The status line's label speaks its text, so a reader hears each new status.
    QTest::newRow("status-line") << QByteArray("statusLabel")
                                 << "Finger Wumble is ready for action!";
}

void TestAccessibleNames::mainWindowControls()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, name);
    WindowFixture fixture;
    FingerWindow &window = fixture.window();

    QWidget *widget = child(&window, control.constData());
    QVERIFY(widget);
    QCOMPARE(nameOf(widget), name);
    // This check and the sweep concern the whole window, so they run again with each row.
    QCOMPARE(nameOf(window.statusBar()), QStringLiteral("Status"));
    everyControlIsNamed(&window);
}

void TestAccessibleNames::setupDialogBoxesAreNamedByTheirCaptions()
{
    FingerValues values;
    ScriptedMessageBoxes boxes;
    // The dialog is never shown; its names must be in place once it is constructed.
    FingerServerSetup dialog(values, boxes);
    QCOMPARE(nameOf(dialog.nameBox()), QStringLiteral("Name:"));
    QCOMPARE(nameOf(dialog.emailBox()), QStringLiteral("Email:"));
    QCOMPARE(nameOf(dialog.urlBox()), QStringLiteral("URL:"));
    QCOMPARE(nameOf(dialog.descriptionBox()), QStringLiteral("General Description:"));
    everyControlIsNamed(&dialog);
}

void TestAccessibleNames::mailFormBoxes()
{
    ScriptedMessageBoxes boxes;
    SystemClipboard clipboard;
    // Nothing is sent here, so a default MailServer is enough.
    SendForm form(MailServer {}, boxes, clipboard);
    QCOMPARE(nameOf(child(&form, "toEdit")), QStringLiteral("To:"));
    QCOMPARE(nameOf(child(&form, "subjectEdit")), QStringLiteral("Subject:"));
    QCOMPARE(nameOf(child(&form, "fromEdit")), QStringLiteral("From:"));
    QCOMPARE(nameOf(child(&form, "messageEdit")), QStringLiteral("Message"));
    everyControlIsNamed(&form);
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
