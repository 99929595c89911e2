/*
 * Opens the About box with recorders in place of the real URL opener and mail form, then checks
 * its links, label looks, focus, window flags, position and icon. A click on a label ends in
 * RecordingUrlOpener or MailFormCalls, so no browser starts. The widgets are found by object name,
 * which ties these tests to the names set in the box.
 */
#include "shell/aboutbox.h"
#include "shell/weblinks.h"

#include "mail/maker.h"

#include "recordingurlopener.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// The folder comes from the program's own makerWebFolder(), so a row pins only the page name put
// after it.
QUrl makerPage(const QString &pageName)
{
    return QUrl(makerWebFolder() + pageName);
}

// Records the calls of the About box's mail-form callback, and what the box looked like then.
struct MailFormCalls
{
    int count = 0;
    QWidget *parent = nullptr;
    bool boxStillShown = false;

    // The returned callback keeps a pointer to this object, which must therefore outlive the box
    // that holds the callback. aboutBoxLinks() declares it before the box for that reason.
    AboutBox::MailFormOpener opener()
    {
        return [this](QWidget *p) {
            ++count;
            parent = p;
            // Read during the call, because afterwards nobody could tell whether the box was still
            // up when the form was asked for.
            boxStillShown = p && p->isVisible();
        };
    }
};

} // namespace

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void aboutBoxLinks_data();
    void aboutBoxLinks();
    void linkLabelsLookLive_data();
    void linkLabelsLookLive();
    void valueLabelsShowPlainText();
    void okHasTheFocusAndCloses();
    void aboutBoxHasNoCloseBoxAndIsCentred();
    void aboutBoxTextsFitTheirPlaces();
    void aboutBoxShowsTheIcon();

    void cleanup();
};

void TestAboutBox::cleanup()
{
    // Retries with the event loop running, so widgets due for deferred deletion can go first. A
    // top-level widget left over fails the test that made it instead of disturbing the next one.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestAboutBox::aboutBoxLinks_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::addColumn<int>("mailFormCalls");

    QTest::newRow("web") << "webLink" << QList<QUrl> {makerPage("index.html")} << 0;
    QTest::newRow("email") << "mailLink" << QList<QUrl> {} << 1;
    // The version is no link: a click on it must open neither a page nor the mail form.
    QTest::newRow("version") << "versionLabel" << QList<QUrl> {} << 0;
}

void TestAboutBox::aboutBoxLinks()
{
    QFETCH(QString, label);
    QFETCH(QList<QUrl>, opened);
    QFETCH(int, mailFormCalls);

    RecordingUrlOpener opener;
    MailFormCalls mailForm;
    AboutBox box(opener, mailForm.opener());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    auto *clicked = box.findChild<QLabel *>(label);
    QVERIFY(clicked);
    QTest::mouseClick(clicked, Qt::LeftButton);

    QCOMPARE(opener.opened, opened);
    QCOMPARE(mailForm.count, mailFormCalls);
    if (mailFormCalls > 0) {
        // The mail form must get the box itself as its parent, and the box must still be showing
        // at that moment.
        QCOMPARE(mailForm.parent, &box);
        QVERIFY(mailForm.boxStillShown);
    }
    QVERIFY(box.isVisible());
}

void TestAboutBox::linkLabelsLookLive_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    QTest::newRow("web") << "webLink" << aboutWebText();
    QTest::newRow("email") << "mailLink" << QStringLiteral("Email: ") + makerMailbox();
}

void TestAboutBox::linkLabelsLookLive()
{
    QFETCH(QString, label);
    QFETCH(QString, text);

    RecordingUrlOpener opener;
    // Nothing is clicked in this test, so an empty callback will do for the mail form.
    AboutBox box(opener, {});
    auto *link = box.findChild<QLabel *>(label);
    QVERIFY(link);
    QCOMPARE(link->text(), text);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    // Without a fill of its own the label lets the box's background show through.
    QVERIFY(!link->autoFillBackground());
}

// The addresses and the version are shown as they are, never read as markup.
void TestAboutBox::valueLabelsShowPlainText()
{
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    for (const char *name : {"webLink", "mailLink", "versionLabel"}) {
        const auto *label = box.findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label, name);
        QVERIFY2(label->textFormat() == Qt::PlainText, name);
    }
}

void TestAboutBox::okHasTheFocusAndCloses()
{
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    box.show();
    // focusWidget() is null while the application has no active window, so being exposed is not
    // enough here.
    QVERIFY(QTest::qWaitForWindowActive(&box));

    auto *ok = box.findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("&OK"));
    QCOMPARE(QApplication::focusWidget(), ok);

    // The key goes to whichever widget has the focus, as it would from a real keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(opener.opened.isEmpty());
}

void TestAboutBox::aboutBoxHasNoCloseBoxAndIsCentred()
{
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    QCOMPARE(box.windowTitle(), QStringLiteral("About...."));

    const Qt::WindowFlags flags = box.windowFlags();
    // The mask strips the hint bits and leaves the window type for the comparison.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    // This hint is two bits, minimize and maximize, so the check fails if either one is set.
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    // Equal minimum and maximum sizes mean the user cannot resize the box.
    QCOMPARE(box.minimumSize(), box.maximumSize());

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Centred by its outer size, frame included.
    const QRect screen = box.screen()->availableGeometry();
    // The frame may arrive only after the window is shown, so the first comparison retries. The
    // halves are whole numbers: a 401 wide frame on a 1920 wide screen goes to 759.
    QTRY_COMPARE(box.frameGeometry().left(),
                 screen.left() + (screen.width() - box.frameGeometry().width()) / 2);
    QCOMPARE(box.frameGeometry().top(),
             screen.top() + (screen.height() - box.frameGeometry().height()) / 2);
}

void TestAboutBox::aboutBoxTextsFitTheirPlaces()
{
    // Fonts differ from desk to desk; the texts must still stay inside the box and apart.
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    const QList<QLabel *> labels = box.findChildren<QLabel *>();
    // Keeps the loop below from passing merely because it found few labels or none.
    QVERIFY(labels.size() >= 7);
    for (const QLabel *label : labels) {
        QVERIFY2(box.rect().contains(label->geometry()), qPrintable(label->objectName()));
        if (label->wordWrap()) {
            // A wider font breaks a wrapped text into more lines, so the height needed at the
            // label's present width must not exceed the height it has.
            const int needed = label->heightForWidth(label->width());
            QVERIFY2(needed <= label->height(), qPrintable(label->objectName()));
        }
    }
    const auto *mail = box.findChild<QLabel *>(QStringLiteral("mailLink"));
    const auto *web = box.findChild<QLabel *>(QStringLiteral("webLink"));
    QVERIFY(mail && web);
    QVERIFY(!mail->geometry().intersects(web->geometry()));
}

void TestAboutBox::aboutBoxShowsTheIcon()
{
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    const auto *picture = box.findChild<QLabel *>(QStringLiteral("iconLabel"));
    QVERIFY(picture);
    // A picture that cannot be loaded gives a null pixmap and no error, so this has to be asked
    // for.
    QVERIFY2(!picture->pixmap().isNull(), "the program's icon is not among its resources");
    QCOMPARE(picture->pixmap().size(), QSize(32, 32));
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
