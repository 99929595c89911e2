#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class UrlOpener;

// The Help menu's items that lead to the maker's pages.
enum class WebItem {
    HelpOnTheWeb,
    AboutVorpel,
    FingerWumbleHomepage,
    FreestuffAndDownloads,
    SearchTheWeb,
    LandOfVorpel,
};

// One web item of the Help menu: the menu item's object name, its caption as written (with "&"
// access keys and "&&" for a literal ampersand, as QAction takes it) and the page it opens.
struct WebLink
{
    WebItem item;
    QString menuItemName;
    QString caption;
    QString pageName;
};

// All web items, in the order they stand in the Help menu.
const QList<WebLink> &webLinks();
const WebLink &webLink(WebItem item);

// The caption as the menu shows it, in the user's language.
QString webLinkCaption(const WebLink &link);

// The full address of a page under the maker's web folder.
QUrl webPageAddress(const QString &pageName);

// Hands the page's address to the desktop; nothing is reported back.
void openWebPage(UrlOpener &opener, const QString &pageName);
void openWebItem(UrlOpener &opener, WebItem item);

// The page the maker's web folder opens on; the About box's web label leads there.
QString webIndexPage();

// The About box's web label: "Web: " and the web folder without its final slash.
QString aboutWebText();
