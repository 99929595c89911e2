/*
 * Checks the web links the shell offers: what each item is called, which page it opens, the order
 * the items stand in and the text that names the web folder. A data table drives the page test,
 * which looks an item up with webLink() and then opens it through a recording opener, so no
 * browser starts. Expected addresses are built from makerWebFolder(), so a move of the folder
 * leaves the tables here as they are.
 */
#include "mail/maker.h"
#include "shell/weblinks.h"

#include "recordingurlopener.h"

#include <QTest>

namespace {

// Joins with no separator, so the folder must end in a slash; aboutWebTextDropsTheFinalSlash()
// checks that it does.
QUrl makerPage(const QString &pageName)
{
    return QUrl(makerWebFolder() + pageName);
}

} // namespace

class TestWebLinks : public QObject
{
    Q_OBJECT

private slots:
    void webItemOpensItsPage_data();
    void webItemOpensItsPage();
    void webItemsStandInMenuOrder();
    void aboutWebTextDropsTheFinalSlash();
};

// clang-format off
void TestWebLinks::webItemOpensItsPage_data()
{
    QTest::addColumn<WebItem>("item");
    QTest::addColumn<QString>("menuItemName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");

    QTest::newRow("help") << WebItem::HelpOnTheWeb << "helpOnTheWebAction" << "Help on the &Web"
                          << "FingerWumbleHelp.html";
    QTest::newRow("about-vorpel") << WebItem::AboutVorpel << "aboutVorpelAction" << "About Vorpel"
                                 << "about.html";
    QTest::newRow("homepage") << WebItem::FingerWumbleHomepage << "homepageAction"
                              << "Finger Wumble Homepage" << "FingerWumble.html";
    // In a Qt menu text a doubled ampersand shows as one, while a single one, as in "Help on the
    // &Web", marks the shortcut letter.
    QTest::newRow("freestuff") << WebItem::FreestuffAndDownloads << "freestuffAction"
                               << "Other Freestuff && Downloads" << "downloads.html";
    QTest::newRow("search") << WebItem::SearchTheWeb << "searchTheWebAction" << "Search the Web"
                            << "search.html";
    // The caption's trailing blank counts, because captions are compared character for character.
    QTest::newRow("land-of-vorpel") << WebItem::LandOfVorpel << "landOfVorpelAction"
                                  << "Go to The Land Of Vorpel " << "index.html";
}
// clang-format on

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
    // Comparing the whole list also proves that one call opens one address and no more.
    QCOMPARE(opener.opened, QList<QUrl> {makerPage(page)});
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
    // chopped(1) drops the last character whatever it is, so the slash has to be checked first.
    QCOMPARE(aboutWebText(), QStringLiteral("Web: ") + makerWebFolder().chopped(1));
}

QTEST_GUILESS_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
