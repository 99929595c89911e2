#include "queryrequests.h"

#include "fingerwindow.h"

#include <QComboBox>
#include <QLineEdit>

QueryRequests::QueryRequests(FingerWindow &mainWindow, QObject *parent)
    : QObject(parent), window(mainWindow)
{
    // Queued: the query that just ended finishes its own handling before the next one starts.
    connect(&window, &FingerWindow::busyChanged, this, &QueryRequests::runNext,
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
    waiting.push_back(request);
    runNext();
}

void QueryRequests::runNext()
{
    if (waiting.empty() || window.isBusy())
        return;
    const FingerRequest request = waiting.front();
    waiting.pop_front();
    window.hostBox()->setEditText(request.host);
    window.userBox()->setText(request.user);
    if (request.kind == FingerQuery::Kind::Long)
        window.longFinger();
    else
        window.shortFinger();
}

void QueryRequests::present()
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

QString QueryRequests::takeHandedQuery(const QString &query)
{
    present();
    if (query.isEmpty())
        return {};
    const ParsedFingerRequest parsed = parseFingerRequest(query);
    if (!parsed.valid)
        return parsed.error;
    if (waitingCount() >= MostWaiting)
        return tr("%n queries are waiting already; try again when they have run", nullptr,
                  int(waitingCount()));
    run(parsed.request);
    return {};
}
