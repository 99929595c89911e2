/*
 * Turns the output pane's signals and the window's edit commands into actions: finger queries go
 * out as a signal, other targets to the desktop, text to the clipboard. Hovering, clicking and
 * asking for the menu arrive through the connections made in the constructor. A link clicked in
 * the pane and Open Link in the menu both end in openLink, so they treat a target alike.
 */
#include "panecommands.h"

#include "findbar.h"

#include "client/asciiform.h"
#include "client/visibletext.h"
#include "gui/clipboard.h"
#include "gui/urlopener.h"
#include "pane/outputpane.h"

#include <QFontMetrics>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>

PaneCommands::PaneCommands(OutputPane &outputPane, QStatusBar &bar, UrlOpener &opener,
                           Clipboard &systemClipboard, QObject *parent)
    : QObject(parent), pane(outputPane), statusBar(bar), urlOpener(opener),
      clipboard(systemClipboard)
{
    connect(&pane, &OutputPane::contextMenuRequested, this, &PaneCommands::showMenu);
    connect(&pane, &OutputPane::linkHovered, this, &PaneCommands::showTarget);
    connect(&pane, &OutputPane::linkActivated, this, &PaneCommands::openLink);

    finding = new FindBar(pane, pane.parentWidget());
    // The shortcuts belong to the window that holds the pane at this moment, so the pane must
    // already have its place there.
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), pane.window());
    connect(next, &QShortcut::activated, finding, &FindBar::findNext);
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), pane.window());
    connect(previous, &QShortcut::activated, finding, &FindBar::findPrevious);
}

void PaneCommands::copy()
{
    pane.setFocus();
    if (pane.selectionLength() == 0)
        return;
    clipboard.clear();
    clipboard.setText(pane.selectedText());
}

void PaneCommands::selectAll()
{
    pane.setFocus();
    pane.selectAll();
}

void PaneCommands::openLink(const QString &target)
{
    // FINGER: counts too. Other targets are parsed strictly first, which takes the text as it
    // stands; the tolerant parse, which repairs such things as a stray percent sign, serves when
    // that fails.
    if (target.startsWith(QLatin1String("finger:"), Qt::CaseInsensitive))
        emit queryRequested(target);
    else
        urlOpener.openUrl(QUrl(target, QUrl::StrictMode).isValid() ? QUrl(target, QUrl::StrictMode)
                                                                   : QUrl(target));
}

// The target comes from the server: in caret notation, and elided to fit the line. A host past
// ASCII has its ASCII form after it, which keeps at least half the line.
void PaneCommands::showTarget(const QString &target)
{
    if (target.isEmpty()) {
        statusBar.clearMessage();
        return;
    }
    const QFontMetrics metrics(statusBar.font());
    // A bar 624 pixels wide leaves 600: the ASCII form gets at most 300, and the target the rest,
    // 480 if the form takes 120. The floor of 20 average characters keeps a narrow bar from giving
    // a negative width.
    const int width = qMax(metrics.averageCharWidth() * 20, statusBar.width() - 24);
    const QString ascii = asciiFormOf(hostOfLink(target));
    const QString after = ascii.isEmpty() ? QString()
                                          : metrics.elidedText(QStringLiteral(" (%1)").arg(ascii),
                                                               Qt::ElideMiddle, width / 2);
    statusBar.showMessage(metrics.elidedText(visibleLine(target), Qt::ElideMiddle,
                                             width - metrics.horizontalAdvance(after))
                          + after);
}

// The menu opens without waiting for it; it goes when it closes.
void PaneCommands::showMenu(const QPoint &globalPosition, const FoundLink &link)
{
    if (openMenu)
        openMenu->close();
    emit menuAboutToShow();
    auto *shown = new QMenu(&pane);
    shown->setObjectName(QStringLiteral("paneMenu"));
    // Closing deletes the menu, which turns the guarded pointer openMenu null. The shared edit and
    // watch actions survive, as a menu does not own actions added this way.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->addActions(editActions);
    if (watchAction && watchAction->isEnabled()) {
        shown->addSeparator();
        shown->addAction(watchAction);
    }
    // Taken as text now and copied into the handlers, which run later, when the link reference may
    // no longer be valid.
    const QString target = pane.linkText(link);
    if (link.isValid()) {
        shown->addSeparator();
        if (link.kind == FoundLink::Kind::Address) {
            QAction *finger = shown->addAction(tr("F&inger %1").arg(LinkFinder::menuText(target)));
            finger->setObjectName(QStringLiteral("fingerAddressAction"));
            connect(finger, &QAction::triggered, this,
                    [this, target] { emit queryRequested(target); });
        } else {
            QAction *open = shown->addAction(tr("&Open Link"));
            open->setObjectName(QStringLiteral("openLinkAction"));
            connect(open, &QAction::triggered, this, [this, target] { openLink(target); });
            QAction *copy = shown->addAction(tr("Copy Link &Address"));
            copy->setObjectName(QStringLiteral("copyLinkAction"));
            connect(copy, &QAction::triggered, this, [this, target] {
                clipboard.clear();
                clipboard.setText(target);
            });
        }
    }
    openMenu = shown;
    shown->popup(globalPosition);
}
