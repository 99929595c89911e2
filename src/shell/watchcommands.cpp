#include "watchcommands.h"

#include "querysession.h"
#include "shellservices.h"
#include "watchdialog.h"
#include "watcheddialog.h"

#include "client/changedblock.h"
#include "client/planwatcher.h"
#include "gui/messageboxes.h"
#include "gui/notificationthrottle.h"
#include "gui/statusline.h"
#include "pane/outputpane.h"

#include <QDateTime>

WatchCommands::WatchCommands(const ShellServices &shellServices, QuerySession &querySession,
                             OutputPane &outputPane, StatusLine &statusLine,
                             NotificationThrottle &throttle, QWidget &mainWindow)
    : QObject(&mainWindow), services(shellServices), session(querySession), pane(outputPane),
      status(statusLine), notifications(throttle), window(mainWindow)
{
    // Kept for Watch..., which takes a whole answer the user has seen as the watch's first.
    session.query().setKeptBytesLimit(PlanWatcher::AnswerLimit);

    planWatcher = new PlanWatcher(services.clock, services.fingerPort, services.connectTimeout,
                                  services.idleTimeout, this);
    connect(&session, &QuerySession::busyChanged, planWatcher, &PlanWatcher::setUserQueryRunning);
    connect(planWatcher, &PlanWatcher::changed, this, &WatchCommands::showChangedAnswer);
    connect(planWatcher, &PlanWatcher::answerCut, this, [this](const QString &name, qint64 bytes) {
        status.setStatusText(
            tr("Watched answer from %1 cut after %2 bytes").arg(name, QString::number(bytes)));
    });
}

bool WatchCommands::canWatchShownQuery() const
{
    return session.lastQuery() && !session.isBusy()
           && session.query().ending() != FingerQuery::Ending::Failed && pane.showsNewestPage();
}

void WatchCommands::watchShownQuery()
{
    if (!canWatchShownQuery())
        return;
    // The box does not hold up the window: the pane and the watches go on while it is open.
    const WatchedQuery asked = *session.lastQuery();
    auto *dialog = new WatchDialog(asked.name(), planWatcher->intervalOf(asked), &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The answer the user has seen is the first one kept, when it is whole: the first check
    // then already tells what changed since.
    const FingerQuery &query = session.query();
    const bool whole = query.ending() == FingerQuery::Ending::Whole && query.keptAllBytes()
                       && query.answerCharacters() <= PlanWatcher::AnswerLimit;
    const QByteArray answer = query.keptBytes();
    connect(dialog, &QDialog::accepted, this, [this, dialog, asked, whole, answer] {
        WatchedQuery watched = asked;
        watched.intervalMinutes = dialog->intervalMinutes();
        if (planWatcher->add(watched, whole ? &answer : nullptr) == WatchSchedule::Added::Full) {
            services.messageBoxes->show(
                &window,
                tr("You are watching %1 queries, the most there can be. Stop one under "
                   "File, Watched... first.")
                    .arg(WatchSchedule::MostWatches),
                BoxStyle::Warning, applicationTitle());
            return;
        }
        status.setStatusText(
            watched.intervalMinutes == 1
                ? tr("Watching %1 every minute").arg(watched.name())
                : tr("Watching %1 every %2 minutes")
                      .arg(watched.name(), QString::number(watched.intervalMinutes)));
    });
    dialog->open();
}

void WatchCommands::openWatchedList()
{
    if (!watchedDialog) {
        watchedDialog = new WatchedDialog(*planWatcher, &window);
        watchedDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    watchedDialog->show();
    watchedDialog->raise();
    watchedDialog->activateWindow();
}

// A changed answer is logged in the pane as a caller is, and said on the status line and on
// the desktop.
void WatchCommands::showChangedAnswer(const QString &name, const ArrivedText &block, qint64 at)
{
    pane.appendLineOnItsOwn(block);
    status.setStatusText(
        tr("%1 changed at %2").arg(name, changeTime(QDateTime::fromMSecsSinceEpoch(at))));
    notifications.planChanged(name);
}
