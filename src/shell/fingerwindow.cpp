#include "fingerwindow.h"

#include "fingerwumbleversion.h"

#include "answerhistory.h"
#include "findbar.h"
#include "helpcommands.h"
#include "outputcommands.h"
#include "panecommands.h"
#include "panezoom.h"
#include "queryrow.h"
#include "querysession.h"
#include "servercommands.h"
#include "serverindicator.h"
#include "startuplines.h"
#include "watchcommands.h"
#include "weblinks.h"
#include "windowsettings.h"

#include "client/planwatcher.h"
#include "client/visibletext.h"
#include "gui/desktopnotifier.h"
#include "gui/messageboxes.h"
#include "gui/notificationthrottle.h"
#include "gui/selectonfocus.h"
#include "gui/twips.h"
#include "pane/outputpane.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>

#include <chrono>

namespace {

// The window's size as designed, frame and caption included.
constexpr int DesignWidth = 7065;
constexpr int DesignHeight = 3945;
constexpr int PaneTop = 630;
// How long the status bar tells that no desktop notification could be shown.
constexpr std::chrono::milliseconds NotificationFailureShown = std::chrono::seconds(15);

} // namespace

FingerWindow::FingerWindow(const ShellServices &shellServices, QWidget *parent)
    : QMainWindow(parent), services(shellServices),
      settings(*services.settings, *services.messageBoxes)
{
    setWindowTitle(tr("Finger Wumble %1").arg(QStringLiteral(FINGER_WUMBLE_VERSION)));
    session =
        new QuerySession(services.fingerPort, services.connectTimeout, services.idleTimeout, this);
    // The window is busy exactly while its own pointer is the wait cursor.
    connect(session, &QuerySession::busyChanged, this, [this](bool busy) {
        if (busy)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
    });

    // Every notification of the program shares one throttle; a desktop without a notification
    // service is said once on the status bar, leaving the status line as it was.
    notifications = new NotificationThrottle(services.notifier, services.clock, this);
    if (services.notifier) {
        services.notifier->setFailureHandler([this](const QString &reason) {
            statusBar()->showMessage(
                tr("No desktop notification could be shown: %1").arg(visibleLine(reason)),
                int(NotificationFailureShown.count()));
        });
    }
    // No page the program hands on fails unseen: not the Help menu's, not the About box's.
    help = new HelpCommands(services, *this);

    buildControls();
    servers = new ServerCommands(services, settings.values(), *pane, *notifications, *this);
    // Whether the server serves, right of the status line.
    statusBar()->addPermanentWidget(
        new ServerIndicator(servers->server(), services.listenPort, this));
    output = new OutputCommands(services, *pane, *row, *session, *this, *this);
    watches = new WatchCommands(services, *session, *pane, *this, *notifications, *this);
    buildMenus();
    zoom = new PaneZoom(*pane, *this);
    // A few lines at the size they have now.
    connect(zoom, &PaneZoom::zoomed, this, [this] { setMinimumSize(smallestUsableSize()); });
    paneCommands =
        new PaneCommands(*pane, *statusBar(), *services.urlOpener, *services.clipboard, this);
    connect(paneCommands, &PaneCommands::queryRequested, this, &FingerWindow::queryRequested);
    connect(copyAction, &QAction::triggered, paneCommands, &PaneCommands::copy);
    connect(selectAllAction, &QAction::triggered, paneCommands, &PaneCommands::selectAll);
    paneCommands->setEditActions({copyAction, selectAllAction, findAction});
    paneCommands->setWatchAction(watchAction);
    connect(paneCommands, &PaneCommands::menuAboutToShow, this, [this] {
        updateEditMenu();
        watchAction->setEnabled(watches->canWatchShownQuery());
    });
    connect(findAction, &QAction::triggered, paneCommands->findBar(), &FindBar::open);
    paneCommands->findBar()->installEventFilter(this); // the pane makes room for it
    answers = new AnswerHistory(*pane, *backAction, *forwardAction, *row->hostBox(),
                                *row->userBox(), *statusBar(), this);
    connectQueries();
    resize(twips(DesignWidth), twips(DesignHeight));
}

// The row asks for a query, the session runs it, and the row, the pane, the status line, Stop
// and Back and Forward follow it.
void FingerWindow::connectQueries()
{
    connect(row, &QueryRow::fingerRequested, this,
            [this](FingerQuery::Kind kind) { session->start(kind, row->host(), row->user()); });
    // A query handed on from outside shows in the boxes as if typed there; the pane keeps what
    // it held.
    connect(session, &QuerySession::starting, row, &QueryRow::showQuery);
    connect(session, &QuerySession::starting, answers, &AnswerHistory::startQuery);
    connect(session, &QuerySession::refused, this, [this](const QString &reason) {
        services.messageBoxes->show(this, reason, BoxStyle::Warning, applicationTitle());
        setStatusText(reason);
        row->hostBox()->setFocus();
    });
    connect(session, &QuerySession::hostRemembered, row, &QueryRow::showRemembered);
    connect(session, &QuerySession::runningChanged, stopAction, &QAction::setEnabled);
    connect(session, &QuerySession::busyChanged, answers, &AnswerHistory::setQueryRunning);
    FingerQuery &query = session->query();
    connect(&query, &FingerQuery::statusChanged, this, &FingerWindow::setStatusText);
    connect(&query, &FingerQuery::textArrived, pane, &OutputPane::appendArrival);
    connect(&query, &FingerQuery::failed, pane,
            [this](const QString &reasonLine) { pane->appendLineOnItsOwn(reasonLine); });
}

FingerWindow::~FingerWindow()
{
    if (services.notifier)
        services.notifier->setFailureHandler(nullptr);
    // A print job that is still running gives back the status line as it ends, so it ends
    // while the window is whole, not among the children QWidget deletes after it.
    delete output;
}

void FingerWindow::buildControls()
{
    central = new QWidget(this);
    setCentralWidget(central);

    row = new QueryRow(
        [this](int entry) { return session->history().remove(entry, settings.values().hostSlots); },
        central);

    pane = new OutputPane(central);
    pane->setObjectName(QStringLiteral("outputPane"));
    pane->setGeometry(twipsRect(0, PaneTop, 7080, 3045));
    pane->setAccessibleName(tr("Output"));

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::PlainText); // it shows hosts as typed and texts from the net
    statusBar()->addWidget(statusLabel, 1);
    // The label itself keeps its text as its name, so that readers hear each new status.
    statusBar()->setAccessibleName(tr("Status"));
    statusBar()->setSizeGripEnabled(true);
    statusBar()->setFixedHeight(twips(270) + 2);
    // It is cut to make room for what stands right of it.
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    central->installEventFilter(this);
}

void FingerWindow::buildMenus()
{
    auto addItem = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    saveAction = addItem(fileMenu, "saveAction", tr("Save &As..."));
    connect(saveAction, &QAction::triggered, output, &OutputCommands::saveOutput);
    printAction = addItem(fileMenu, "printAction", tr("&Print"));
    connect(printAction, &QAction::triggered, output, &OutputCommands::printOutput);
    exportPdfAction = addItem(fileMenu, "exportPdfAction", tr("Export as P&DF..."));
    connect(exportPdfAction, &QAction::triggered, output, &OutputCommands::exportPdf);
    fileMenu->addSeparator();
    watchAction = addItem(fileMenu, "watchAction", tr("&Watch..."));
    connect(watchAction, &QAction::triggered, watches, &WatchCommands::watchShownQuery);
    QAction *watchedAction = addItem(fileMenu, "watchedAction", tr("Watch&ed..."));
    connect(watchedAction, &QAction::triggered, watches, &WatchCommands::openWatchedList);
    QAction *callersAction = addItem(fileMenu, "callersAction", tr("&Callers..."));
    connect(callersAction, &QAction::triggered, servers, &ServerCommands::openCallersWindow);
    fileMenu->addSeparator();
    QAction *exitAction = addItem(fileMenu, "exitAction", tr("E&xit"));
    connect(exitAction, &QAction::triggered, this, &FingerWindow::exitProgram);
    connect(fileMenu, &QMenu::aboutToShow, this, &FingerWindow::updateFileMenu);

    QMenu *editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    copyAction = addItem(editMenu, "copyAction", tr("&Copy"));
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    selectAllAction = addItem(editMenu, "selectAllAction", tr("Selec&t All"));
    selectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    findAction = addItem(editMenu, "findAction", tr("&Find..."));
    findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(editMenu, &QMenu::aboutToShow, this, &FingerWindow::updateEditMenu);

    // Stop, and Escape with it, ends a running query, so that a server that never stops cannot
    // hold the window. It is enabled from a query's start to its end, not by the menu's rule;
    // while no query runs the key goes where it always went (the find bar, a dialog, a menu).
    editMenu->addSeparator();
    stopAction = addItem(editMenu, "stopAction", tr("&Stop"));
    stopAction->setShortcut(QKeySequence(Qt::Key_Escape));
    stopAction->setEnabled(false);
    connect(stopAction, &QAction::triggered, &session->query(), &FingerQuery::cancel);
    // Back and Forward go with Stop, as in a browser: Alt+Left and Alt+Right, and the keyboard's
    // own keys; not the platform's Backspace, which would go back from a read-only pane on a
    // slip of the finger.
    backAction = addItem(editMenu, "backAction", tr("&Back"));
    backAction->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)});
    forwardAction = addItem(editMenu, "forwardAction", tr("F&orward"));
    forwardAction->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)});

    QMenu *setupMenu = menuBar()->addMenu(tr("&Setup"));
    setupMenu->setObjectName(QStringLiteral("setupMenu"));
    serverAction = addItem(setupMenu, "serverAction", tr("Ser&ver"));
    connect(serverAction, &QAction::triggered, servers, &ServerCommands::openServerSetup);
    showColoursAction = addItem(setupMenu, "showColoursAction", tr("Show &Colours"));
    showColoursAction->setCheckable(true);
    connect(showColoursAction, &QAction::toggled, this, &FingerWindow::setShowColours);
    wrapAction = addItem(setupMenu, "wrapAction", tr("&Wrap Long Lines"));
    wrapAction->setCheckable(true);
    // The pane shows what it holds broken at its width, or as it came; the text stays the same.
    connect(wrapAction, &QAction::toggled, pane, &OutputPane::setWrapLongLines);
    notifyAction = addItem(setupMenu, "notifyAction", tr("&Notify When Fingered"));
    notifyAction->setCheckable(true);
    connect(notifyAction, &QAction::toggled, servers, &ServerCommands::setNotifyWhenFingered);
    connect(setupMenu, &QMenu::aboutToShow, this, &FingerWindow::updateSetupMenu);

    QMenu *helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    auto addWebItem = [this](QMenu *menu, WebItem web) {
        const WebLink &link = webLink(web);
        QAction *action = menu->addAction(webLinkCaption(link));
        action->setObjectName(link.menuItemName);
        connect(action, &QAction::triggered, this, [this, web] { help->openPage(web); });
    };
    addWebItem(helpMenu, WebItem::HelpOnTheWeb);
    QMenu *vorpelMenu = helpMenu->addMenu(tr("&Vorpel on the Web"));
    vorpelMenu->setObjectName(QStringLiteral("vorpelMenu"));
    QAction *emailAction = addItem(vorpelMenu, "emailAction", tr("Email Vorpel"));
    connect(emailAction, &QAction::triggered, help, [this] { help->openMailForm(this); });
    addWebItem(vorpelMenu, WebItem::AboutVorpel);
    vorpelMenu->addSeparator();
    addWebItem(vorpelMenu, WebItem::FingerWumbleHomepage);
    addWebItem(vorpelMenu, WebItem::FreestuffAndDownloads);
    addWebItem(vorpelMenu, WebItem::SearchTheWeb);
    vorpelMenu->addSeparator();
    addWebItem(vorpelMenu, WebItem::LandOfVorpel);
    helpMenu->addSeparator();
    aboutAction = addItem(helpMenu, "aboutAction", tr("&About Finger Wumble"));
    connect(aboutAction, &QAction::triggered, help, &HelpCommands::openAboutBox);
    connect(helpMenu, &QMenu::aboutToShow, this, &FingerWindow::updateHelpMenu);
}

void FingerWindow::start()
{
    openWhereLeft();
    notifyAction->setChecked(settings.notifyWhenFingered());
    show();

    row->setButtonsEnabled(false);
    setStatusText(tr("Loading TCP/IP & System information"));
    session->setBusy(true);
    for (const QString &line : clientStartLines(services.localNetwork()))
        pane->appendLine(line);
    row->hostBox()->setFocus();
    pane->appendLine(QStringLiteral("Starting Finger Server"));
    settings.readProfile();
    servers->startServing();
    session->history().restore(settings.values().hostSlots);
    row->showHistory(session->history().entries());

    // The host box has had the focus since the first lines; typing replaces the host shown.
    if (focusWidget() == row->hostBox())
        selectAllOf(row->hostBox());
    answers->nameNewest(row->host(), row->user());

    row->setButtonsEnabled(true);
    session->setBusy(false);
    setStatusText(tr("Finger Wumble is ready for action!"));
    for (const WatchedQuery &watched : settings.watches())
        watches->watcher().add(watched);
}

QString FingerWindow::statusText() const
{
    return statusLabel->text();
}

void FingerWindow::setStatusText(const QString &text)
{
    // A host name as typed or pasted may hold control characters: they show as in the pane.
    statusLabel->setText(visibleLine(text));
}

// Every control stays whole, and the pane keeps a few lines.
QSize FingerWindow::smallestUsableSize() const
{
    constexpr int PaneLines = 4;
    const int width = row->usedWidth();
    const int paneHeight = PaneLines * pane->fontMetrics().lineSpacing() + 2 * pane->frameWidth()
                           + pane->horizontalScrollBar()->sizeHint().height();
    const int height = menuBar()->sizeHint().height() + twips(PaneTop) + paneHeight
                       + statusBar()->sizeHint().height();
    return QSize(width, height);
}

void FingerWindow::openWhereLeft()
{
    const ViewState view = settings.view();
    zoom->setPoints(view.panePoints);
    showColoursAction->setChecked(view.showColours); // its toggled signal passes it on
    wrapAction->setChecked(view.wrapLongLines);
    WindowSettings::placeWindow(*this, view, QSize(twips(DesignWidth), twips(DesignHeight)));
}

void FingerWindow::layOutPane()
{
    // The query row stands above the pane, which fills the rest of the window.
    const QSize area = central->size();
    // The find bar, while open, takes the foot of the pane's place.
    FindBar *findBar = paneCommands ? paneCommands->findBar() : nullptr;
    const int barHeight = findBar && findBar->isVisible() ? findBar->sizeHint().height() : 0;
    const int paneHeight = qMax(0, area.height() - twips(PaneTop) - barHeight);
    pane->setGeometry(0, twips(PaneTop), qMax(0, area.width()), paneHeight);
    if (barHeight > 0)
        findBar->setGeometry(0, twips(PaneTop) + paneHeight, area.width(), barHeight);
    row->setGeometry(0, 0, area.width(), twips(PaneTop));
}

bool FingerWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool barShownOrHidden = event->type() == QEvent::Show || event->type() == QEvent::Hide;
    if ((watched == central && event->type() == QEvent::Resize)
        || (paneCommands && watched == paneCommands->findBar() && barShownOrHidden)) {
        if (!isMinimized())
            layOutPane();
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Ctrl+C and Ctrl+A act on the pane as it is when the key is pressed, not as it was when the
// Edit menu was last opened: the menu's rule runs first, and a disabled item lets the key pass.
bool FingerWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        if (pressed == copyAction->shortcut() || pressed == selectAllAction->shortcut()
            || pressed == findAction->shortcut())
            updateEditMenu();
    }
    return QMainWindow::event(event);
}

void FingerWindow::updateFileMenu()
{
    const bool enabled = !session->isBusy() && !pane->isEmpty();
    saveAction->setEnabled(enabled);
    printAction->setEnabled(enabled);
    exportPdfAction->setEnabled(enabled);
    watchAction->setEnabled(watches->canWatchShownQuery());
}

void FingerWindow::updateEditMenu()
{
    const bool hasText = !session->isBusy() && !pane->isEmpty();
    copyAction->setEnabled(hasText && pane->selectionLength() > 0);
    selectAllAction->setEnabled(hasText);
    // Finding reads the pane while an answer streams in, too.
    findAction->setEnabled(!pane->isEmpty());
}

void FingerWindow::updateSetupMenu()
{
    serverAction->setEnabled(!session->isBusy());
}

void FingerWindow::updateHelpMenu()
{
    aboutAction->setEnabled(!session->isBusy());
}

// Answers that start from now on show their colours, or their escapes in caret notation; the
// one arriving keeps the way it started with, and the pane keeps what it shows. So do the
// blocks of changed watches.
void FingerWindow::setShowColours(bool show)
{
    session->query().setShowColours(show);
    watches->watcher().setShowColours(show);
}

WindowSettings::Kept FingerWindow::kept() const
{
    ViewState view;
    view.panePoints = zoom->points();
    view.showColours = showColoursAction->isChecked();
    view.wrapLongLines = wrapAction->isChecked();
    view.maximized = isMaximized();
    view.normalGeometry = view.maximized ? normalGeometry() : geometry();
    return {view, session->history(), watches->watcher().queries(), notifyAction->isChecked()};
}

bool FingerWindow::storeSettingsUnattended()
{
    return settings.storeUnattended(kept());
}

void FingerWindow::exitProgram()
{
    settings.store(kept(), *this);
    hide();
    emit programEnded();
}

void FingerWindow::closeEvent(QCloseEvent *event)
{
    if (!settings.isWritten())
        settings.store(kept(), *this);
    event->accept();
    emit programEnded();
}
