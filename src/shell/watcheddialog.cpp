#include "watcheddialog.h"

#include "client/answerdecoder.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString timeOf(qint64 at)
{
    return QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("HH:mm"));
}

QString stateText(const PlanWatcher::Status &status)
{
    switch (status.state) {
    case PlanWatcher::State::NotChecked:
        return WatchedDialog::tr("not checked yet");
    case PlanWatcher::State::Checking:
        return WatchedDialog::tr("checking now");
    case PlanWatcher::State::Kept:
        return WatchedDialog::tr("answer kept at %1").arg(timeOf(status.at));
    case PlanWatcher::State::Unchanged:
        return WatchedDialog::tr("unchanged at %1").arg(timeOf(status.at));
    case PlanWatcher::State::Changed:
        return WatchedDialog::tr("changed at %1").arg(timeOf(status.at));
    case PlanWatcher::State::Failed:
        return WatchedDialog::tr("failed at %1: %2").arg(timeOf(status.at), status.reason);
    }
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
    refresh();
    list->setFocus();
}

// The list is made anew from the watches; the one selected stays selected.
void WatchedDialog::refresh()
{
    const int selected = selectedId();
    list->clear();
    int row = 0;
    for (const WatchSchedule::Entry &watch : watcher.entries()) {
        auto *item = new QListWidgetItem(watchListText(watch.query, watcher.status(watch.id)));
        item->setData(Qt::UserRole, watch.id);
        list->addItem(item);
        if (watch.id == selected)
            row = list->count() - 1;
    }
    if (list->count() > 0)
        list->setCurrentRow(row);
    updateButtons();
}

int WatchedDialog::selectedId() const
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void WatchedDialog::updateButtons()
{
    const bool chosen = selectedId() >= 0;
    checkButton->setEnabled(chosen);
    stopButton->setEnabled(chosen);
}
