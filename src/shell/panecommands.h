#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include "pane/linkfinder.h"

class Clipboard;
class FindBar;
class OutputPane;
class QAction;

class QStatusBar;
class UrlOpener;

// What the output pane offers beyond showing text: the find bar below it (F3 and Shift+F3
// step through its matches from anywhere in the window), its links, and its context menu, which
// holds the Edit menu's Copy, Select All and Find... and, for the link or address it is opened
// on, Open Link, Copy Link Address or Finger user@host. The target of the link
// under the pointer is shown in the status bar as a temporary message, over the query's own status,
// which comes back when the pointer leaves it. A finger link is asked of the window as a query
// (queryRequested), as a second start of the program hands one on; every other link goes to
// the desktop.
class PaneCommands : public QObject
{
    Q_OBJECT

public:
    PaneCommands(OutputPane &pane, QStatusBar &statusBar, UrlOpener &urlOpener,
                 Clipboard &clipboard, QObject *parent = nullptr);

    // The Edit menu's items, which the context menu shows as they are.
    void setEditActions(const QList<QAction *> &actions) { editActions = actions; }
    // The File menu's Watch..., which the menu offers while it is enabled: on a finished answer.
    void setWatchAction(QAction *action) { watchAction = action; }
    // The context menu, while it is open.
    QMenu *menu() const { return openMenu; }

    // Edit > Copy: the selection, exactly as selected, as plain text; with nothing selected the
    // clipboard keeps what the user put there. Edit > Select All. Both give the pane the focus.
    void copy();
    void selectAll();

    void openLink(const QString &target);
    FindBar *findBar() const { return finding; }

signals:
    void queryRequested(const QString &query);
    // The context menu is about to open: the Edit menu's items are brought up to date.
    void menuAboutToShow();

private:
    void showTarget(const QString &target);
    void showMenu(const QPoint &globalPosition, const FoundLink &link);

    OutputPane &pane;
    QStatusBar &statusBar;
    UrlOpener &urlOpener;
    Clipboard &clipboard;
    QList<QAction *> editActions;
    QPointer<QAction> watchAction;
    QPointer<QMenu> openMenu;
    FindBar *finding = nullptr;
};
