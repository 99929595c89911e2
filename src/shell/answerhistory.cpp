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

AnswerHistory::AnswerHistory(OutputPane &pane, QAction &back, QAction &forward, QComboBox &hostBox,
                             QLineEdit &userBox, QStatusBar &statusBar, QObject *parent)
    : QObject(parent), m_pane(pane), m_back(back), m_forward(forward), m_hostBox(hostBox),
      m_userBox(userBox), m_statusBar(statusBar)
{
    m_label = new QLabel(&statusBar);
    m_label->setObjectName(QStringLiteral("answerLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->hide();
    // Right of the status line, left of whatever else stands there permanently.
    statusBar.insertPermanentWidget(1, m_label);

    connect(&back, &QAction::triggered, this, [this] { go(-1); });
    connect(&forward, &QAction::triggered, this, [this] { go(1); });
    connect(&pane, &OutputPane::backRequested, &back, &QAction::trigger);
    connect(&pane, &OutputPane::forwardRequested, &forward, &QAction::trigger);
    connect(&pane, &OutputPane::pagesChanged, this, &AnswerHistory::update);
    connect(&pane, &OutputPane::oldestPagesDropped, this, [this] {
        if (m_droppedSaid)
            return;
        m_droppedSaid = true;
        m_statusBar.showMessage(
            tr("Back keeps at most %1 earlier answers and %2 MiB in all: the oldest went")
                .arg(PanePages::MostKept)
                .arg(PaneText::DefaultMemoryLimit / (1024 * 1024)),
            DroppedMessageTime);
    });
    update();
}

void AnswerHistory::nameNewest(const QString &host, const QString &user)
{
    m_pane.setNewestPageData(QStringList {host, user});
}

void AnswerHistory::startQuery(const QString &host, const QString &user)
{
    m_pane.startNewPage(QStringList {host, user});
}

void AnswerHistory::setQueryRunning(bool running)
{
    m_running = running;
    update();
}

// The boxes name the query of the answer shown.
void AnswerHistory::go(int step)
{
    m_pane.showPage(m_pane.shownPage() + step);
    const QStringList query = m_pane.pageData(m_pane.shownPage()).toStringList();
    if (query.size() == 2) {
        m_hostBox.setEditText(query[0]);
        m_userBox.setText(query[1]);
    }
}

void AnswerHistory::update()
{
    const int shown = m_pane.shownPage();
    m_back.setEnabled(!m_running && shown > 0);
    m_forward.setEnabled(!m_running && shown < m_pane.pageCount() - 1);
    if (m_pane.showsNewestPage()) {
        m_label->hide();
        return;
    }
    const QString place = QString::number(shown + 1);
    const QString pages = QString::number(m_pane.pageCount());
    m_label->setText(m_pane.newestPageGrewWhileAway()
                         ? tr("Answer %1 of %2, new lines below").arg(place, pages)
                         : tr("Answer %1 of %2").arg(place, pages));
    m_label->show();
}
