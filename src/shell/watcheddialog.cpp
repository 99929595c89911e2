/*
 * Keeps a list of the watched queries in step with the watcher and passes the buttons' clicks on
 * to it. Each row carries its watch's id under Qt::UserRole, and that id, not the row number, ties
 * a row to a watch. A click changes no row itself: the rows are brought up to date when the
 * watcher signals watchesChanged.
 */
#include "watcheddialog.h"

#include "client/changedblock.h"
#include "client/visibletext.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

QString timeOf(qint64 at)
{
    return changeTime(QDateTime::fromMSecsSinceEpoch(at));
}

QString stateText(const PlanWatcher::Status &status)
{
    switch (status.state) {
    case PlanWatcher::State::NotChecked:
        return WatchedDialog::tr("not checked yet");
    case PlanWatcher::State::Waiting:
        return WatchedDialog::tr("waiting its turn");
    case PlanWatcher::State::Checking:
        return WatchedDialog::tr("checking now");
    case PlanWatcher::State::Kept:
        return WatchedDialog::tr("answer kept at %1").arg(timeOf(status.at));
    case PlanWatcher::State::Unchanged:
        return WatchedDialog::tr("unchanged at %1").arg(timeOf(status.at));
    case PlanWatcher::State::Changed:
        return WatchedDialog::tr("changed at %1").arg(timeOf(status.at));
    case PlanWatcher::State::Failed:
        // Both values go in with one arg() call, so a "%1" inside the reason stays as it is.
        return WatchedDialog::tr("failed at %1: %2").arg(timeOf(status.at), status.reason);
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new state is left out of the switch.
    return {};
}

} // namespace

QString watchListText(const WatchedQuery &query, const PlanWatcher::Status &status)
{
    const QString name = visibleLine(query.name());
    return (query.longForm ? WatchedDialog::tr("%1 (long), every %2 min: %3")
                           : WatchedDialog::tr("%1, every %2 min: %3"))
        .arg(name, QString::number(query.intervalMinutes), stateText(status));
}

WatchedDialog::WatchedDialog(PlanWatcher &planWatcher, QWidget *parent)
    : QDialog(parent), watcher(planWatcher)
{
    setWindowTitle(tr("Watched Queries"));
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(tr("&Watched queries:"), this);
    layout->addWidget(caption);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("watchList"));
    list->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    caption->setBuddy(list);
    layout->addWidget(list);

    auto *row = new QHBoxLayout;
    checkButton = new QPushButton(tr("Check &Now"), this);
    checkButton->setObjectName(QStringLiteral("checkNowButton"));
    stopButton = new QPushButton(tr("&Stop"), this);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    row->addWidget(checkButton);
    row->addWidget(stopButton);
    row->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    row->addWidget(buttons);
    layout->addLayout(row);

    connect(checkButton, &QPushButton::clicked, this, [this] {
        if (selectedId() >= 0)
            watcher.checkNow(selectedId());
    });
    connect(stopButton, &QPushButton::clicked, this, [this] {
        if (selectedId() >= 0)
            watcher.remove(selectedId());
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::currentRowChanged, this, &WatchedDialog::updateButtons);
    connect(&watcher, &PlanWatcher::watchesChanged, this, &WatchedDialog::refresh);
    // The signal tells only of later changes, so the first rows are filled in here.
    refresh();
    list->setFocus();
}

// The rows follow the watches, changed in place: a screen reader on a row stays on it while
// the watches are checked.
void WatchedDialog::refresh()
{
    const QList<WatchSchedule::Entry> &watches = watcher.entries();
    QSet<int> ids;
    for (const WatchSchedule::Entry &watch : watches)
        ids.insert(watch.id);
    // Runs from the bottom up, because taking a row moves those below it up by one: a forward walk
    // that removed row 1 would step over the old row 2. takeItem() also hands over ownership,
    // hence the delete.
    for (int row = list->count() - 1; row >= 0; --row) {
        if (!ids.contains(list->item(row)->data(Qt::UserRole).toInt()))
            delete list->takeItem(row);
    }
    for (int row = 0; row < watches.size(); ++row) {
        const WatchSchedule::Entry &watch = watches.at(row);
        const QString text = watchListText(watch.query, watcher.status(watch.id));
        QListWidgetItem *item = list->item(row);
        // Past the last row item() gives null, and the new row goes at the end. A differing id
        // means a watch without a row here: with rows 1, 3 and watches 1, 2, 3, row 1 holds id 3,
        // so 2 is inserted before it, and the next pass finds 3 at row 2.
        if (!item || item->data(Qt::UserRole).toInt() != watch.id) {
            item = new QListWidgetItem(text);
            item->setData(Qt::UserRole, watch.id);
            list->insertItem(row, item);
        } else if (item->text() != text) {
            item->setText(text);
        }
    }
    // Gives the buttons a watch to act on from the first fill; a row the user has chosen is left
    // alone.
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentRow(0);
    // Called directly as well, since an empty list at the start changes no current row and so
    // sends no signal that would disable the buttons.
    updateButtons();
}

int WatchedDialog::selectedId() const
{
    const QListWidgetItem *item = list->currentItem();
    // -1 stands for no current row; the button handlers and updateButtons() take any id from 0 up
    // as a watch.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void WatchedDialog::updateButtons()
{
    const bool chosen = selectedId() >= 0;
    checkButton->setEnabled(chosen);
    stopButton->setEnabled(chosen);
}
