#include "weblinks.h"

#include "mail/maker.h"
#include "platform/urlopener.h"

const QList<WebLink> &webLinks()
{
    static const QList<WebLink> links = {
        {WebItem::HelpOnTheWeb, QStringLiteral("helpOnTheWebAction"),
         QStringLiteral("Help on the &Web"), QStringLiteral("FingerWumbleHelp.html")},
        {WebItem::AboutVorpel, QStringLiteral("aboutVorpelAction"), QStringLiteral("About Vorpel"),
         QStringLiteral("about.html")},
        {WebItem::FingerWumbleHomepage, QStringLiteral("homepageAction"),
         QStringLiteral("Finger Wumble Homepage"), QStringLiteral("FingerWumble.html")},
        {WebItem::FreestuffAndDownloads, QStringLiteral("freestuffAction"),
         QStringLiteral("Other Freestuff && Downloads"), QStringLiteral("downloads.html")},
        {WebItem::SearchTheWeb, QStringLiteral("searchTheWebAction"),
         QStringLiteral("Search the Web"), QStringLiteral("search.html")},
        // The caption really ends in a blank.
        {WebItem::LandOfVorpel, QStringLiteral("landOfVorpelAction"),
         QStringLiteral("Go to The Land Of Vorpel "), webIndexPage()},
    };
    return links;
}

const WebLink &webLink(WebItem item)
{
    const QList<WebLink> &links = webLinks();
    for (const WebLink &link : links) {
        if (link.item == item)
            return link;
    }
    Q_UNREACHABLE();
    return links.first();
}

QUrl webPageAddress(const QString &pageName)
{
    return QUrl(makerWebFolder() + pageName, QUrl::StrictMode);
}

void openWebPage(UrlOpener &opener, const QString &pageName)
{
    opener.openUrl(webPageAddress(pageName));
}

void openWebItem(UrlOpener &opener, WebItem item)
{
    openWebPage(opener, webLink(item).pageName);
}

QString webIndexPage()
{
    return QStringLiteral("index.html");
}

QString aboutWebText()
{
    QString folder = makerWebFolder();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return QStringLiteral("Web: ") + folder;
}
