/*
 * Ties the pane's stored answers to the Back and Forward actions, the two query boxes and a status
 * bar label. Each page carries its query as a list of host and user, written when a query starts
 * and read back when the user steps to that page. Whatever changes the pages or the running state
 * ends in update(), which sets the actions and the label afresh from the pane.
 */
#include "answerhistory.h"

#include "pane/outputpane.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace {

// How long the status bar says that the oldest answers went.
constexpr int DroppedMessageTime = 10000;

} // namespace

AnswerHistory::AnswerHistory(OutputPane &outputPane, QAction &backAction, QAction &forwardAction,
                             QComboBox &hostField, QLineEdit &userField, QStatusBar &bar,
                             QObject *parent)
    : QObject(parent), pane(outputPane), back(backAction), forward(forwardAction),
      hostBox(hostField), userBox(userField), statusBar(bar)
{
    answerLabel = new QLabel(&statusBar);
    answerLabel->setObjectName(QStringLiteral("answerLabel"));
    answerLabel->setTextFormat(Qt::PlainText);
    answerLabel->hide();
    // Right of the status line, left of whatever else stands there permanently.
    statusBar.insertPermanentWidget(1, answerLabel);

    connect(&back, &QAction::triggered, this, [this] { go(-1); });
    connect(&forward, &QAction::triggered, this, [this] { go(1); });
    // The pane's requests go through the actions, and trigger() does nothing on a disabled one, so
    // they obey the same limits as the menu.
    connect(&pane, &OutputPane::backRequested, &back, &QAction::trigger);
    connect(&pane, &OutputPane::forwardRequested, &forward, &QAction::trigger);
    connect(&pane, &OutputPane::pagesChanged, this, &AnswerHistory::update);
    connect(&pane, &OutputPane::oldestPagesDropped, this, [this] {
        if (droppedSaid)
            return;
        droppedSaid = true;
        statusBar.showMessage(
            tr("Back keeps at most %1 earlier answers and %2 MiB in all: the oldest went")
                .arg(PanePages::MostKept)
                .arg(PaneText::DefaultMemoryLimit / (1024 * 1024)),
            DroppedMessageTime);
    });
    // Sets the first state, since no signal has come yet.
    update();
}

void AnswerHistory::nameNewest(const QString &host, const QString &user)
{
    pane.setNewestPageData(QStringList {host, user});
}

void AnswerHistory::startQuery(const QString &host, const QString &user)
{
    pane.startNewPage(QStringList {host, user});
}

void AnswerHistory::setQueryRunning(bool running)
{
    queryRunning = running;
    update();
}

// The boxes name the query of the answer shown.
void AnswerHistory::go(int step)
{
    // No range check here: update() keeps an action disabled when its step would leave the pages.
    // The label and actions follow through pagesChanged.
    pane.showPage(pane.shownPage() + step);
    const QStringList query = pane.pageData(pane.shownPage()).toStringList();
    // A page that was given no query yields an empty list, and the boxes then keep their text.
    if (query.size() == 2) {
        hostBox.setEditText(query[0]);
        userBox.setText(query[1]);
    }
}

void AnswerHistory::update()
{
    const int shown = pane.shownPage();
    // With three pages, page 0 allows only Forward, page 1 both and page 2 only Back.
    back.setEnabled(!queryRunning && shown > 0);
    forward.setEnabled(!queryRunning && shown < pane.pageCount() - 1);
    if (pane.showsNewestPage()) {
        answerLabel->hide();
        return;
    }
    // Pages count from 0, people from 1: page 1 of three reads "Answer 2 of 3".
    const QString place = QString::number(shown + 1);
    const QString pages = QString::number(pane.pageCount());
    answerLabel->setText(pane.newestPageGrewWhileAway()
                             ? tr("Answer %1 of %2, new lines below").arg(place, pages)
                             : tr("Answer %1 of %2").arg(place, pages));
    answerLabel->show();
}
