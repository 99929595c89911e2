#include "panecommands.h"

#include "findbar.h"
#include "outputpane.h"

#include "client/answerdecoder.h"
#include "platform/urlopener.h"

#include <QFontMetrics>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>

PaneCommands::PaneCommands(OutputPane &outputPane, QStatusBar &bar, UrlOpener &opener,
                           QObject *parent)
    : QObject(parent), pane(outputPane), statusBar(bar), urlOpener(opener)
{
    connect(&pane, &OutputPane::linkHovered, this, &PaneCommands::showTarget);
    connect(&pane, &OutputPane::linkActivated, this, &PaneCommands::openLink);

    finding = new FindBar(pane, pane.parentWidget());
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), pane.window());
    connect(next, &QShortcut::activated, finding, &FindBar::findNext);
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), pane.window());
    connect(previous, &QShortcut::activated, finding, &FindBar::findPrevious);
}

void PaneCommands::openLink(const QString &target)
{
    if (target.startsWith(QLatin1String("finger:"), Qt::CaseInsensitive))
        emit queryRequested(target);
    else
        urlOpener.openUrl(QUrl(target, QUrl::StrictMode).isValid() ? QUrl(target, QUrl::StrictMode)
                                                                   : QUrl(target));
}

// The target comes from the server: in caret notation, and elided to fit the line.
void PaneCommands::showTarget(const QString &target)
{
    if (target.isEmpty()) {
        statusBar.clearMessage();
        return;
    }
    const QFontMetrics metrics(statusBar.font());
    const int width = qMax(metrics.averageCharWidth() * 20, statusBar.width() - 24);
    statusBar.showMessage(metrics.elidedText(visibleLine(target), Qt::ElideMiddle, width));
}
