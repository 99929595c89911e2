#pragma once

#include "shellservices.h"
#include "windowsettings.h"

#include "gui/statusline.h"

#include <QMainWindow>

class AnswerHistory;
class HelpCommands;
class NotificationThrottle;
class OutputCommands;
class OutputPane;
class PaneCommands;
class PaneZoom;
class QAction;
class QLabel;
class QueryRow;
class QuerySession;
class ServerCommands;
class WatchCommands;

// The main window: the query row, the output pane that journals queries and callers, the
// status line and the menu bar. It is busy exactly while its own pointer is the wait cursor.
class FingerWindow : public QMainWindow, public StatusLine
{
    Q_OBJECT

public:
    explicit FingerWindow(const ShellServices &shellServices, QWidget *parent = nullptr);
    ~FingerWindow() override;

    // Centres and shows the window, reports the local network, starts the finger server and
    // restores the host history.
    void start();

    // The user's queries, wherever they come from.
    QuerySession &querySession() const { return *session; }
    FingerValues &fingerValues() { return settings.values(); }

    QString statusText() const override;
    void setStatusText(const QString &text) override;

    // The Exit command: stores the settings and ends the program at once.
    void exitProgram();
    // For an end the system asks for (a logout, a kill): stores the settings, unless an exit
    // path has already, without asking or showing anything, and writes a failure to standard
    // error. False when they could not be stored.
    bool storeSettingsUnattended();

signals:
    // The program ends: the application leaves its event loop.
    void programEnded();
    // A query asked for inside the window, by a finger link in the pane or the context menu's
    // Finger user@host: as QUERY on the command line.
    void queryRequested(const QString &query);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openWhereLeft();
    QSize smallestUsableSize() const;
    void buildControls();
    void buildMenus();
    void connectQueries();
    void layOutPane();
    // What the settings keep, as the window stands now.
    WindowSettings::Kept kept() const;
    void setShowColours(bool show);

    void updateFileMenu();
    void updateEditMenu();
    void updateSetupMenu();
    void updateHelpMenu();

    ShellServices services;
    WindowSettings settings; // what is kept between runs
    QuerySession *session = nullptr;
    ServerCommands *servers = nullptr;
    OutputCommands *output = nullptr;
    HelpCommands *help = nullptr;
    WatchCommands *watches = nullptr;
    NotificationThrottle *notifications = nullptr; // every desktop notification goes through it
    PaneZoom *zoom = nullptr;

    QWidget *central = nullptr;
    QueryRow *row = nullptr;
    OutputPane *pane = nullptr;
    QLabel *statusLabel = nullptr;
    PaneCommands *paneCommands = nullptr;
    AnswerHistory *answers = nullptr; // Back and Forward

    QAction *saveAction = nullptr;
    QAction *printAction = nullptr;
    QAction *exportPdfAction = nullptr;
    QAction *watchAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *selectAllAction = nullptr;
    QAction *findAction = nullptr;
    QAction *stopAction = nullptr;
    QAction *backAction = nullptr;
    QAction *forwardAction = nullptr;
    QAction *serverAction = nullptr;
    QAction *showColoursAction = nullptr;
    QAction *notifyAction = nullptr;
    QAction *wrapAction = nullptr;
    QAction *aboutAction = nullptr;
};
