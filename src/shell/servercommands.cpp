/*
 * Connects the finger server's signals to the pane, the caller table and the desktop
 * notifications, all in the constructor, so the connections stand before startServing() listens.
 * The reply comes from the profile values: startServing() builds it, and openServerSetup() hands
 * it to the server again after an accepted dialog. The callers window is made on demand over the
 * table, which takes callers whether or not that window is open.
 */
#include "servercommands.h"

#include "callerswindow.h"
#include "fingerserversetup.h"
#include "shellservices.h"

#include "gui/notificationthrottle.h"
#include "pane/outputpane.h"
#include "profile/fingervalues.h"
#include "server/callerlog.h"
#include "server/callertable.h"
#include "server/fingerreply.h"
#include "server/fingerserver.h"

#include <QDateTime>

ServerCommands::ServerCommands(const ShellServices &shellServices, FingerValues &fingerValues,
                               OutputPane &outputPane, NotificationThrottle &throttle,
                               QWidget &mainWindow)
    : QObject(&mainWindow), services(shellServices), values(fingerValues), pane(outputPane),
      notifications(throttle), window(mainWindow)
{
    fingerServer = new FingerServer(this);
    connect(fingerServer, &FingerServer::callerLogged, this,
            [this](const QString &line) { pane.insertLineAtEnd(line); });
    connect(fingerServer, &FingerServer::closuresLogged, this,
            [this](const QString &line) { pane.insertLineAtEnd(line); });

    callerTable = new CallerTable([] { return QDateTime::currentMSecsSinceEpoch(); }, this);
    // After the pane's own connection: the row comes as the line is written.
    connect(fingerServer, &FingerServer::callerLogged, this,
            [this](const QString &, const CallerEntry &caller) {
                callerTable->addCaller(caller);
                // Read for each caller, so a change of the setting counts from the next one; the
                // table gets its row either way.
                if (notifyWhenFingered)
                    notifications.fingeredBy(caller.name, caller.address);
            });
    connect(fingerServer, &FingerServer::callerEnded, callerTable, &CallerTable::setEnding);
    connect(fingerServer, &FingerServer::askedNothing, callerTable,
            &CallerTable::countAskedNothing);
    connect(fingerServer, &FingerServer::portCameFree, this,
            [this] { pane.appendLineOnItsOwn(portCameFreeLine(fingerServer->serverPort())); });
}

// What the pane shows is the log: its lines are the same in every language.
void ServerCommands::startServing()
{
    buildStartupReply(values);
    // The reply and the port helper are set before listen(), so both are in place when the port is
    // asked for and the first caller arrives.
    fingerServer->setReply(values.reply);
    fingerServer->setPortHelper(services.portHelper);
    if (fingerServer->listen(services.listenAddress, services.listenPort))
        pane.appendLine(QStringLiteral("Finger Server Ready!"));
    else
        pane.appendLine(
            QStringLiteral("Finger Server could not start: %1").arg(fingerServer->errorString()));
}

void ServerCommands::openServerSetup()
{
    FingerServerSetup dialog(values, *services.messageBoxes, &window);
    // exec() returns once the dialog is closed; after a cancel the server is not given a new
    // reply.
    if (dialog.exec() == QDialog::Accepted)
        fingerServer->setReply(values.reply);
}

void ServerCommands::openCallersWindow()
{
    // WA_DeleteOnClose destroys the window when it is closed and the QPointer then reads null, so
    // the next call makes a new one. While it exists, the same window is brought forward.
    if (!callersWindow) {
        callersWindow = new CallersWindow(*callerTable, *services.clipboard, &window);
        callersWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    callersWindow->show();
    callersWindow->raise();
    callersWindow->activateWindow();
}
