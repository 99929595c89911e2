#pragma once

#include <QObject>

class FindBar;
class OutputPane;
class QStatusBar;
class UrlOpener;

// What the output pane offers beyond showing text: the find bar below it (F3 and Shift+F3
// step through its matches from anywhere in the window), and its links. The target of the link
// under the pointer is shown in the status bar as a temporary message, over the query's own status,
// which comes back when the pointer leaves it. A finger link is asked of the window as a query
// (queryRequested), as a second start of the program hands one on; every other link goes to
// the desktop.
class PaneCommands : public QObject
{
    Q_OBJECT

public:
    PaneCommands(OutputPane &pane, QStatusBar &statusBar, UrlOpener &urlOpener,
                 QObject *parent = nullptr);

    void openLink(const QString &target);
    FindBar *findBar() const { return finding; }

signals:
    void queryRequested(const QString &query);

private:
    void showTarget(const QString &target);

    OutputPane &pane;
    QStatusBar &statusBar;
    UrlOpener &urlOpener;
    FindBar *finding = nullptr;
};
