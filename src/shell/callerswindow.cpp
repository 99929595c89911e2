/*
 * Shows the caller table in a view that follows new rows only while it is scrolled to its end, and
 * copies selected rows as text. The model's signals come in pairs: the slot before a change notes
 * the scroll state in followingEnd and topShown, and the slot after it acts on those notes. While
 * the window is hidden these slots do nothing, since showing it scrolls to the end and renews the
 * summary.
 */
#include "callerswindow.h"

#include "gui/clipboard.h"
#include "server/callertable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <chrono>

namespace {

// The longest the line above the table lags behind the callers.
constexpr std::chrono::milliseconds SummaryRenewed {200};

} // namespace

// Both objects are kept by reference and must outlive the window.
CallersWindow::CallersWindow(CallerTable &callerTable, Clipboard &systemClipboard, QWidget *parent)
    : QDialog(parent), callers(callerTable), clipboard(systemClipboard)
{
    setWindowTitle(tr("Callers"));
    auto *layout = new QVBoxLayout(this);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("callersSummary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    layout->addWidget(summary);

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("callersTable"));
    table->setAccessibleName(tr("Callers"));
    table->setModel(&callers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    // Row numbers would change as the oldest rows go; every row is one line high.
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView *columns = table->horizontalHeader();
    const QFontMetrics metrics = fontMetrics();
    const int pad = 3 * metrics.averageCharWidth();
    columns->resizeSection(CallerTable::TimeColumn,
                           metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + pad);
    columns->resizeSection(CallerTable::CallerColumn, 28 * metrics.averageCharWidth());
    columns->resizeSection(CallerTable::RequestColumn, 32 * metrics.averageCharWidth());
    columns->setStretchLastSection(true);
    table->installEventFilter(this);
    layout->addWidget(table, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(110 * metrics.averageCharWidth(), 30 * metrics.height());

    summaryTimer.setSingleShot(true);
    summaryTimer.setInterval(SummaryRenewed);
    connect(&summaryTimer, &QTimer::timeout, this, [this] { summary->setText(callers.summary()); });
    // A running timer is not started again, so a steady stream of callers cannot put the renewal
    // off: changes at 0, 50 and 190 ms give one renewal at about 200 ms, with the text as it is
    // then.
    connect(&callers, &CallerTable::summaryChanged, this, [this] {
        if (!summaryTimer.isActive())
            summaryTimer.start();
    });
    // Connected after setModel(): Qt calls slots in the order of connection, so the view has taken
    // in a change before these slots scroll it.
    connect(&callers, &QAbstractItemModel::rowsAboutToBeInserted, this, &CallersWindow::rowsComing);
    connect(&callers, &QAbstractItemModel::rowsInserted, this, &CallersWindow::rowsCame);
    connect(&callers, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CallersWindow::rowsGoing);
    connect(&callers, &QAbstractItemModel::rowsRemoved, this, &CallersWindow::rowsGone);
    table->setFocus();
}

void CallersWindow::copySelectedRows()
{
    QList<int> rows;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return; // the clipboard keeps what the user put there
    clipboard.clear();
    clipboard.setText(callers.rowsAsText(rows));
}

// Ctrl+C takes whole rows, not the one cell a table view would copy.
bool CallersWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copySelectedRows();
        // Keeps the key from the table, whose own copy would replace the rows just put on the
        // clipboard.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Shown again, it shows the newest callers, as when it first opened.
void CallersWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Does not wait for the timer, so the line is current as soon as the window appears.
    summary->setText(callers.summary());
    table->scrollToBottom();
}

void CallersWindow::rowsComing()
{
    if (!isVisible())
        return; // the window opens at the end
    const QScrollBar *bar = table->verticalScrollBar();
    // Read before the rows arrive, because the maximum may grow with them: 40 of 40 is the end, 39
    // is not. With no need to scroll both are 0, which counts as the end.
    followingEnd = bar->value() >= bar->maximum();
}

void CallersWindow::rowsCame()
{
    if (isVisible() && followingEnd)
        table->scrollToBottom();
}

// The rows in sight stay in sight, unless they are the ones that go.
void CallersWindow::rowsGoing()
{
    if (!isVisible())
        return;
    const QScrollBar *bar = table->verticalScrollBar();
    followingEnd = bar->value() >= bar->maximum();
    // The persistent index moves with its row: if row 12 is on top and the 5 oldest go, it becomes
    // row 7. If its own row goes it turns invalid, and rowsGone() leaves the scrolling alone.
    topShown = table->indexAt(QPoint(0, 0));
}

void CallersWindow::rowsGone()
{
    if (!isVisible())
        return;
    if (followingEnd)
        table->scrollToBottom();
    else if (topShown.isValid())
        table->scrollTo(topShown, QAbstractItemView::PositionAtTop);
    // Dropped so that the model need not keep it up to date between removals.
    topShown = QPersistentModelIndex();
}
