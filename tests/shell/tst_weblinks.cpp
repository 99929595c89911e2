#include "mail/maker.h"
#include "platform/urlopener.h"
#include "shell/aboutbox.h"
#include "shell/weblinks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

namespace {

class RecordingUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override { opened << url; }
    QList<QUrl> opened;
};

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

    AboutBox::MailFormOpener opener()
    {
        return [this](QWidget *p) {
            ++count;
            parent = p;
            boxStillShown = p && p->isVisible();
        };
    }
};

QString dataFile(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("../../data/") + name);
}

// Reads "Key=value" lines of a desktop entry's main group.
QString desktopEntryValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString prefix = key + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

} // namespace

class TestWebLinks : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the browser when the real opener is tried.
    void takeUrl(const QUrl &url) { m_handedOver << url; }

private slots:
    void webItemOpensItsPage_data();
    void webItemOpensItsPage();
    void webItemsStandInMenuOrder();
    void aboutWebTextDropsTheFinalSlash();
    void desktopOpenerHandsTheAddressOn();

    void aboutBoxLinks_data();
    void aboutBoxLinks();
    void linkLabelsLookLive_data();
    void linkLabelsLookLive();
    void valueLabelsShowPlainText();
    void okHasTheFocusAndCloses();
    void aboutBoxHasNoCloseBoxAndIsCentred();
    void aboutBoxTextsFitTheirPlaces();
    void aboutBoxShowsTheIcon();

    void iconRenders();
    void desktopEntryValidates();
    void desktopEntryNamesInstalledFiles();

    void cleanup();

private:
    QList<QUrl> m_handedOver;
};

void TestWebLinks::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestWebLinks::webItemOpensItsPage_data()
{
    QTest::addColumn<WebItem>("item");
    QTest::addColumn<QString>("menuItemName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");

    QTest::newRow("help") << WebItem::HelpOnTheWeb << "helpOnTheWebAction" << "Help on the &Web"
                          << "FingerWumbleHelp.html";
    QTest::newRow("aboutVorpel") << WebItem::AboutVorpel << "aboutVorpelAction" << "About Vorpel"
                                 << "about.html";
    QTest::newRow("homepage") << WebItem::FingerWumbleHomepage << "homepageAction"
                              << "Finger Wumble Homepage" << "FingerWumble.html";
    QTest::newRow("freestuff") << WebItem::FreestuffAndDownloads << "freestuffAction"
                               << "Other Freestuff && Downloads" << "downloads.html";
    QTest::newRow("search") << WebItem::SearchTheWeb << "searchTheWebAction" << "Search the Web"
                            << "search.html";
    QTest::newRow("landOfVorpel") << WebItem::LandOfVorpel << "landOfVorpelAction"
                                  << "Go to The Land Of Vorpel " << "index.html";
}

void TestWebLinks::webItemOpensItsPage()
{
    QFETCH(WebItem, item);
    QFETCH(QString, menuItemName);
    QFETCH(QString, caption);
    QFETCH(QString, page);

    const WebLink &link = webLink(item);
    QCOMPARE(link.menuItemName, menuItemName);
    QCOMPARE(link.caption, caption);

    RecordingUrlOpener opener;
    openWebItem(opener, item);
    QCOMPARE(opener.opened, QList<QUrl>{makerPage(page)});
    QVERIFY(opener.opened.first().isValid());
    QCOMPARE(opener.opened.first().toString(), makerWebFolder() + page);
}

void TestWebLinks::webItemsStandInMenuOrder()
{
    QStringList names;
    for (const WebLink &link : webLinks())
        names << link.menuItemName;
    QCOMPARE(names, QStringList({"helpOnTheWebAction", "aboutVorpelAction", "homepageAction",
                                 "freestuffAction", "searchTheWebAction", "landOfVorpelAction"}));
}

void TestWebLinks::aboutWebTextDropsTheFinalSlash()
{
    QVERIFY(makerWebFolder().endsWith(QLatin1Char('/')));
    QCOMPARE(aboutWebText(), QStringLiteral("Web: ") + makerWebFolder().chopped(1));
}

void TestWebLinks::desktopOpenerHandsTheAddressOn()
{
    // A handler registered for the scheme takes the place of the browser.
    const QUrl page = webPageAddress(QStringLiteral("search.html"));
    QDesktopServices::setUrlHandler(page.scheme(), this, "takeUrl");
    auto unregister = qScopeGuard([&] { QDesktopServices::unsetUrlHandler(page.scheme()); });

    m_handedOver.clear();
    DesktopUrlOpener opener;
    opener.openUrl(page);
    QCOMPARE(m_handedOver, QList<QUrl>{page});
}

void TestWebLinks::aboutBoxLinks_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::addColumn<int>("mailFormCalls");

    QTest::newRow("web") << "webLink" << QList<QUrl>{makerPage("index.html")} << 0;
    QTest::newRow("email") << "mailLink" << QList<QUrl>{} << 1;
    QTest::newRow("version") << "versionLabel" << QList<QUrl>{} << 0;
}

void TestWebLinks::aboutBoxLinks()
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
        QCOMPARE(mailForm.parent, &box);
        QVERIFY(mailForm.boxStillShown);
    }
    QVERIFY(box.isVisible());
}

void TestWebLinks::linkLabelsLookLive_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    QTest::newRow("web") << "webLink" << aboutWebText();
    QTest::newRow("email") << "mailLink" << QStringLiteral("Email: ") + makerMailbox();
}

void TestWebLinks::linkLabelsLookLive()
{
    QFETCH(QString, label);
    QFETCH(QString, text);

    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    auto *link = box.findChild<QLabel *>(label);
    QVERIFY(link);
    QCOMPARE(link->text(), text);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!link->autoFillBackground());
}

// The addresses and the version are shown as they are, never read as markup.
void TestWebLinks::valueLabelsShowPlainText()
{
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    for (const char *name : {"webLink", "mailLink", "versionLabel"}) {
        const auto *label = box.findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label, name);
        QVERIFY2(label->textFormat() == Qt::PlainText, name);
    }
}

void TestWebLinks::okHasTheFocusAndCloses()
{
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));

    auto *ok = box.findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("&OK"));
    QCOMPARE(QApplication::focusWidget(), ok);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
    QVERIFY(opener.opened.isEmpty());
}

void TestWebLinks::aboutBoxHasNoCloseBoxAndIsCentred()
{
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    QCOMPARE(box.windowTitle(), QStringLiteral("About...."));

    const Qt::WindowFlags flags = box.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(box.minimumSize(), box.maximumSize());

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Centred by its outer size, frame included.
    const QRect screen = box.screen()->availableGeometry();
    QTRY_COMPARE(box.frameGeometry().left(),
                 screen.left() + (screen.width() - box.frameGeometry().width()) / 2);
    QCOMPARE(box.frameGeometry().top(),
             screen.top() + (screen.height() - box.frameGeometry().height()) / 2);
}

void TestWebLinks::aboutBoxTextsFitTheirPlaces()
{
    // Fonts differ from desk to desk; the texts must still stay inside the box and apart.
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    const QList<QLabel *> labels = box.findChildren<QLabel *>();
    QVERIFY(labels.size() >= 7);
    for (const QLabel *label : labels) {
        QVERIFY2(box.rect().contains(label->geometry()), qPrintable(label->objectName()));
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            QVERIFY2(needed <= label->height(), qPrintable(label->objectName()));
        }
    }
    const auto *mail = box.findChild<QLabel *>(QStringLiteral("mailLink"));
    const auto *web = box.findChild<QLabel *>(QStringLiteral("webLink"));
    QVERIFY(mail && web);
    QVERIFY(!mail->geometry().intersects(web->geometry()));
}

void TestWebLinks::aboutBoxShowsTheIcon()
{
    RecordingUrlOpener opener;
    AboutBox box(opener, {});
    const auto *picture = box.findChild<QLabel *>(QStringLiteral("iconLabel"));
    QVERIFY(picture);
    QVERIFY2(!picture->pixmap().isNull(), "the program's icon is not among its resources");
    QCOMPARE(picture->pixmap().size(), QSize(32, 32));
}

void TestWebLinks::iconRenders()
{
    QVERIFY2(QImageReader::supportedImageFormats().contains("svg"),
             "Qt's SVG plugins are missing (Debian package libqt6svg6)");
    const QString path = dataFile(QStringLiteral("finger-wumble.svg"));
    QVERIFY(!path.isEmpty());
    const QImage image = QIcon(path).pixmap(QSize(64, 64)).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    // Black screen in the middle of the border, green finger on it.
    QVERIFY(qGreen(image.pixel(8, 56)) < 64);
    QVERIFY(qGreen(image.pixel(36, 26)) > 192);
}

void TestWebLinks::desktopEntryValidates()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
    const QString entry = dataFile(QStringLiteral("finger-wumble.desktop"));
    QVERIFY(!entry.isEmpty());

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {entry});
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("warning")), qPrintable(output));
}

void TestWebLinks::desktopEntryNamesInstalledFiles()
{
    // The menu finds the program and its icon by these names; a finger:// link reaches the
    // program as its one argument.
    const QString entry = dataFile(QStringLiteral("finger-wumble.desktop"));
    QVERIFY(!entry.isEmpty());
    QCOMPARE(desktopEntryValue(entry, QStringLiteral("Exec")),
             QStringLiteral("finger-wumble %u"));
    QVERIFY(desktopEntryValue(entry, QStringLiteral("MimeType"))
                .split(QLatin1Char(';'))
                .contains(QStringLiteral("x-scheme-handler/finger")));
    QCOMPARE(desktopEntryValue(entry, QStringLiteral("Icon")), QStringLiteral("finger-wumble"));
    QVERIFY(!dataFile(QStringLiteral("finger-wumble.svg")).isEmpty());
    QVERIFY(desktopEntryValue(entry, QStringLiteral("Categories"))
                .split(QLatin1Char(';'))
                .contains(QStringLiteral("Network")));
}

QTEST_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
