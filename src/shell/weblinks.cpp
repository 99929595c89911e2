/*
 * Holds the table of web items in the Help menu and turns an item into a caption, an address or an
 * opened page. openWebItem() looks up the item's page name, openWebPage() joins it to the maker's
 * folder, and the opener gets the result.
 */
#include "weblinks.h"

#include "gui/urlopener.h"
#include "mail/maker.h"

#include <QCoreApplication>

const QList<WebLink> &webLinks()
{
    // The captions are kept as written; webLinkCaption() gives them in the user's language.
    const auto caption = [](const char *text) { return QString::fromUtf8(text); };
    // QT_TRANSLATE_NOOP only marks the texts for translation, so the list, built once on first
    // use, does not depend on the language then installed.
    static const QList<WebLink> links = {
        {WebItem::HelpOnTheWeb, QStringLiteral("helpOnTheWebAction"),
         caption(QT_TRANSLATE_NOOP("WebLinks", "Help on the &Web")),
         QStringLiteral("FingerWumbleHelp.html")},
        {WebItem::AboutVorpel, QStringLiteral("aboutVorpelAction"),
         caption(QT_TRANSLATE_NOOP("WebLinks", "About Vorpel")), QStringLiteral("about.html")},
        {WebItem::FingerWumbleHomepage, QStringLiteral("homepageAction"),
         caption(QT_TRANSLATE_NOOP("WebLinks", "Finger Wumble Homepage")),
         QStringLiteral("FingerWumble.html")},
        {WebItem::FreestuffAndDownloads, QStringLiteral("freestuffAction"),
         caption(QT_TRANSLATE_NOOP("WebLinks", "Other Freestuff && Downloads")),
         QStringLiteral("downloads.html")},
        {WebItem::SearchTheWeb, QStringLiteral("searchTheWebAction"),
         caption(QT_TRANSLATE_NOOP("WebLinks", "Search the Web")), QStringLiteral("search.html")},
        // The caption really ends in a blank.
        {WebItem::LandOfVorpel, QStringLiteral("landOfVorpelAction"),
         caption(QT_TRANSLATE_NOOP("WebLinks", "Go to The Land Of Vorpel ")), webIndexPage()},
    };
    return links;
}

QString webLinkCaption(const WebLink &link)
{
    // The context and the text must match the marked ones exactly, down to a trailing blank, or
    // the caption stays untranslated.
    return QCoreApplication::translate("WebLinks", link.caption.toUtf8().constData());
}

const WebLink &webLink(WebItem item)
{
    const QList<WebLink> &links = webLinks();
    for (const WebLink &link : links) {
        if (link.item == item)
            return link;
    }
    // Each WebItem needs an entry in webLinks(); getting here is undefined behaviour, not a
    // fallback to the first link.
    Q_UNREACHABLE();
    return links.first();
}

QUrl webPageAddress(const QString &pageName)
{
    // No slash is added between the two, so the folder has to end in one. Strict mode makes a
    // malformed address an invalid QUrl instead of repairing it.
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
    return QCoreApplication::translate("WebLinks", "Web: %1").arg(folder);
}
