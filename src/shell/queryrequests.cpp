#include "queryrequests.h"

#include "fingerwindow.h"
#include "querysession.h"

#include "client/asciiform.h"
#include "client/visibletext.h"
#include "gui/messageboxes.h"
#include "gui/windowactivation.h"

namespace {

// The most characters of the query line the box shows: enough to see what it asks for.
constexpr qsizetype ShownQueryLength = 80;

} // namespace

QueryRequests::QueryRequests(FingerWindow &mainWindow, MessageBoxes &messageBoxes, QObject *parent)
    : QObject(parent), window(mainWindow), session(mainWindow.querySession()), boxes(messageBoxes)
{
    // Queued: the query that just ended finishes its own handling before the next one starts.
    connect(&session, &QuerySession::busyChanged, this, &QueryRequests::runNext,
            Qt::QueuedConnection);
    // A finger link in the pane runs as a query handed on; why one is refused goes to the
    // status line.
    connect(&window, &FingerWindow::queryRequested, this, [this](const QString &query) {
        const QString refusal = takeHandedQuery(query);
        if (!refusal.isEmpty())
            window.setStatusText(refusal);
    });
}

void QueryRequests::run(const FingerRequest &request)
{
    waiting.push_back({request});
    runNext();
}

void QueryRequests::runNext()
{
    if (waiting.empty() || session.isBusy() || asking)
        return;
    const Waiting next = waiting.front();
    if (next.request.port != FingerPort && !next.agreed) {
        if (!askingQueued) {
            askingQueued = true;
            QMetaObject::invokeMethod(this, &QueryRequests::askAboutNext, Qt::QueuedConnection);
        }
        return;
    }
    waiting.pop_front();
    session.start(next.request.kind, next.request.host, next.request.user);
}

void QueryRequests::askAboutNext()
{
    askingQueued = false;
    if (waiting.empty() || session.isBusy() || asking)
        return;
    Waiting &next = waiting.front();
    if (next.request.port != FingerPort && !next.agreed) {
        // Queries handed on while the box is open wait behind this one.
        asking = true;
        const BoxAnswer answer = boxes.show(&window, portQuestion(next.request), BoxStyle::Confirm);
        asking = false;
        // (Those handed on while it was open were added at the back: `next` is still the front.)
        if (answer == BoxAnswer::Ok) {
            next.agreed = true;
        } else {
            window.setStatusText(tr("Finger to %1 cancelled").arg(next.request.host));
            waiting.pop_front();
        }
    }
    runNext();
}

QString QueryRequests::portQuestion(const FingerRequest &request)
{
    const HostAndPort target = splitHostAndPort(request.host);
    const QString port = QString::number(request.port);
    QString line = visibleLine(FingerQuery::queryText(request.kind, request.user));
    if (line.size() > ShownQueryLength)
        line = line.left(ShownQueryLength) + QChar(0x2026);
    const QString host = withAsciiForm(target.host);
    const QString question =
        line.isEmpty() ? tr("Finger %1 on port %2?").arg(host, port)
                       : tr("Send the finger query \"%1\" to %2 on port %3?").arg(line, host, port);
    return question + QStringLiteral("\n\n")
           + tr("Finger servers answer on port 79. This query comes from a link or from another "
                "start of the program, and a service on port %1 may read its line as a command "
                "of its own.")
                 .arg(port);
}

void QueryRequests::present(const QByteArray &activationToken)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    activateWithToken(&window, activationToken);
}

QString QueryRequests::takeHandedQuery(const QString &query, const QByteArray &activationToken)
{
    present(activationToken);
    if (query.isEmpty())
        return {};
    const ParsedFingerRequest parsed = parseFingerRequest(query);
    if (!parsed.isValid())
        return parsed.error;
    if (waitingCount() >= MostWaiting)
        return tr("%n queries are waiting already; try again when they have run", nullptr,
                  int(waitingCount()));
    run(parsed.request);
    return {};
}
