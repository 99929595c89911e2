/*
 * Shows in a label of fixed width whether the finger server listens and on which port, with the
 * reason and advice in the tool tip and accessible description. The constructor measures both
 * possible texts to set the width, then calls showServerState(), which runs again on each
 * servingChanged signal. The server's state is read afresh each time and not kept here.
 */
#include "serverindicator.h"

#include "server/fingerserver.h"

#include <QFontMetrics>

#include <algorithm>
#include <chrono>

ServerIndicator::ServerIndicator(const FingerServer &fingerServer, quint16 listenPort,
                                 QWidget *parent)
    : QLabel(parent), server(fingerServer), port(listenPort)
{
    setObjectName(QStringLiteral("serverIndicator"));
    setTextFormat(Qt::PlainText);
    const QFontMetrics metrics(font());
    // Port 0 takes any port, and the one taken may be as wide as the widest.
    const quint16 widestPort = port == 0 ? 65535 : port;
    const int widest =
        std::max(metrics.horizontalAdvance(tr("Serving on port %1").arg(widestPort)),
                 metrics.horizontalAdvance(tr("Not serving on port %1").arg(widestPort)));
    const QMargins margins = contentsMargins();
    // The fixed width is that of the whole widget, so the contents margins and the label's own
    // margin, which lies on both sides, are added to the text, with one average character to
    // spare.
    setFixedWidth(widest + margins.left() + margins.right() + 2 * margin()
                  + metrics.averageCharWidth());
    connect(&server, &FingerServer::servingChanged, this, &ServerIndicator::showServerState);
    showServerState();
}

void ServerIndicator::showServerState()
{
    const bool serving = server.isListening();
    // The two ports differ when port is 0: the serving text names the one the server reports, the
    // other text the one asked for.
    setText(serving ? tr("Serving on port %1").arg(server.serverPort())
                    : tr("Not serving on port %1").arg(port));
    const QString reason = reasonText();
    setToolTip(reason);
    setAccessibleDescription(reason);
}

// Why not, in the words the pane's start-up line gives, and what can be done about it.
QString ServerIndicator::reasonText() const
{
    if (server.isListening())
        return tr("Callers get your profile (Setup, Server); File, Callers... lists them.");
    const QString readme = tr("See \"Port 79 for a normal user\" in the README.");
    QString advice;
    // None returns at once, with no error text in front. The other cases set only the advice,
    // which the last line puts below the server's own error.
    switch (server.listenFailure().remedy()) {
    case ListenFailure::Remedy::None:
        return tr("The finger server has not started.");
    case ListenFailure::Remedy::WaitForPort: {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(server.portRetryInterval()).count();
        // duration_cast drops the fraction: 2500 ms is shown as 2, and 400 ms would become 0,
        // which max() raises to 1.
        advice = tr("Another program holds the port; it is asked for again every %1 seconds.")
                     .arg(std::max<qint64>(1, seconds));
        break;
    }
    case ListenFailure::Remedy::InstallHelper:
        advice = tr("To serve port %1 as a normal user, install the finger-wumble package, which "
                    "brings its port helper.")
                     .arg(port)
                 + u' ' + readme;
        break;
    case ListenFailure::Remedy::RepairHelper:
        advice = tr("The port helper could not give the port: install the finger-wumble package "
                    "again.")
                 + u' ' + readme;
        break;
    case ListenFailure::Remedy::Other:
        advice = readme;
        break;
    }
    return server.errorString() + u'\n' + advice;
}
