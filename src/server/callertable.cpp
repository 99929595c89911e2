/*
 * Presents the caller list to views as a read-only table and gathers bursts of callers into one
 * insertion. A caller goes into a waiting queue first, and showWaitingCallers moves the queue into
 * the list, either at once or when the batch timer fires. An ending can therefore concern a queued
 * caller or a listed one, and setEnding looks in both places. The summary counts callers only once
 * they have become rows, while connections without a request are counted immediately.
 */
#include "callertable.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

// The start time is read through the stored clock, so now must stay declared before since in the
// class.
CallerTable::CallerTable(std::function<qint64()> clock, QObject *parent)
    : QAbstractTableModel(parent), now(std::move(clock)), since(now())
{
    batchTimer.setInterval(BatchInterval);
    connect(&batchTimer, &QTimer::timeout, this, &CallerTable::intervalEnded);
}

int CallerTable::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : callers.rowCount();
}

int CallerTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CallerTable::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= callers.rowCount())
        return {};
    return cellText(callers.row(index.row()), index.column());
}

QVariant CallerTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn:
        return tr("Time");
    case CallerColumn:
        return tr("Caller");
    case RequestColumn:
        return tr("Asked");
    case EndingColumn:
        return tr("Ended");
    default:
        return {};
    }
}

void CallerTable::addCaller(const CallerEntry &caller)
{
    waiting.append(caller);
    // An idle timer means a quiet spell. With callers at 0, 30 and 60 ms, the first becomes a row
    // at 0, the other two join at 100, and the timer stops at 200 if nobody else came.
    if (!batchTimer.isActive()) {
        showWaitingCallers();
        batchTimer.start();
    } else if (waiting.size() >= CallerList::MostRows) {
        showWaitingCallers(); // no more wait than the table could show
    }
}

void CallerTable::intervalEnded()
{
    if (waiting.isEmpty())
        batchTimer.stop(); // quiet: the next caller is shown at once
    else
        showWaitingCallers();
}

void CallerTable::showWaitingCallers()
{
    if (waiting.isEmpty())
        return;
    // With 9,990 rows and 25 waiting, 15 go and 9,985 stay, so the 25 fill the list exactly.
    // Making room first keeps add from dropping a row unannounced to the views. The queue is
    // emptied on reaching MostRows, so going never exceeds the rows there are.
    const int going = callers.rowCount() + int(waiting.size()) - CallerList::MostRows;
    if (going > 0) {
        beginRemoveRows(QModelIndex(), 0, going - 1);
        callers.dropOldest(going);
        endRemoveRows();
    }
    const int first = callers.rowCount();
    // The last row is inclusive, and first is read after the removal because that shifts the end.
    beginInsertRows(QModelIndex(), first, first + int(waiting.size()) - 1);
    for (const CallerEntry &caller : std::as_const(waiting))
        callers.add(caller);
    endInsertRows();
    waiting.clear();
    emit summaryChanged();
}

void CallerTable::setEnding(quint64 id, CallerEnding ending)
{
    // An ending comes soon after its caller: look from the newest back.
    for (auto caller = waiting.rbegin(); caller != waiting.rend(); ++caller) {
        // A queued caller has no row yet, so its ending is kept in the entry and no view needs
        // telling.
        if (caller->id == id) {
            caller->ending = ending;
            return;
        }
    }
    const int row = callers.setEnding(id, ending);
    if (row >= 0)
        emit dataChanged(index(row, EndingColumn), index(row, EndingColumn), {Qt::DisplayRole});
}

void CallerTable::countAskedNothing()
{
    callers.countAskedNothing();
    emit summaryChanged();
}

QString CallerTable::summary() const
{
    const QLocale locale;
    const auto number = [&locale](qint64 value) { return locale.toString(value); };
    const QString from = timeText(since, false);

    QString text;
    if (callers.callers() == 0) {
        text = tr("No callers since %1").arg(from);
    } else {
        const QString count = callers.callers() == 1
                                  ? tr("1 caller")
                                  : tr("%1 callers").arg(number(callers.callers()));
        QString addresses;
        if (callers.addressesBeyondCount())
            addresses = tr("%1+ addresses").arg(number(CallerList::MostAddresses));
        else if (callers.addresses() == 1)
            addresses = tr("1 address");
        else
            addresses = tr("%1 addresses").arg(number(callers.addresses()));
        text = tr("%1 from %2 since %3").arg(count, addresses, from);
    }
    const qint64 silent = callers.askedNothing();
    // Zero takes the plural form too, so this part is present in every summary.
    text = silent == 1 ? tr("%1, and 1 connection that asked nothing").arg(text)
                       : tr("%1, and %2 connections that asked nothing").arg(text, number(silent));
    if (callers.gone() > 0) {
        text += u' ';
        text += callers.gone() == 1
                    ? tr("The oldest caller is no longer listed; the list keeps the last %1.")
                          .arg(number(CallerList::MostRows))
                    : tr("The oldest %1 callers are no longer listed; the list keeps the last %2.")
                          .arg(number(callers.gone()), number(CallerList::MostRows));
    }
    return text;
}

QString CallerTable::rowsAsText(QList<int> rows) const
{
    // Sorting has to come first, since unique removes only neighbouring duplicates: 3, 1, 3
    // becomes 1, 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList lines;
    for (const int row : std::as_const(rows)) {
        if (row < 0 || row >= callers.rowCount())
            continue;
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells << cellText(callers.row(row), column);
        lines << cells.join(u'\t');
    }
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

// The local time of day; before it the date, on a day other than today.
QString CallerTable::timeText(qint64 at, bool seconds) const
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(at);
    const QString time =
        when.toString(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    // Today is read from the clock on each call, so a row from yesterday shows its date when next
    // drawn after midnight.
    if (when.date() == QDateTime::fromMSecsSinceEpoch(now()).date())
        return time;
    return when.toString(QStringLiteral("yyyy-MM-dd ")) + time;
}

QString CallerTable::cellText(const CallerList::Row &row, int column) const
{
    switch (column) {
    case TimeColumn:
        return timeText(row.at, true);
    case CallerColumn:
        return row.name;
    case RequestColumn:
        if (row.requestLength <= row.request.size())
            return row.request;
        // Both values go in with one call, so a "%2" inside the caller's own text stays as it is
        // instead of being replaced by the length.
        return tr("%1… (%2 characters)")
            .arg(row.request, QLocale().toString(qint64(row.requestLength)));
    case EndingColumn:
        switch (row.ending) {
        case CallerEnding::Pending:
            return tr("being answered");
        case CallerEnding::Answered:
            return tr("answered");
        case CallerEnding::LeftEarly:
            return tr("left before the whole reply");
        }
        break;
    default:
        break;
    }
    return {};
}
