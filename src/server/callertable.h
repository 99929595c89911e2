#pragma once

#include "callerlist.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <chrono>
#include <functional>

// The callers of the server as a table for File > Callers...: one row per caller that sent a
// request, with when it came, who it was, what it asked and how it ended, and the line above
// the table that counts them. Fed by the server from the program's start, whether or not a
// window shows it; nothing of it is stored.
//
// A caller after a quiet spell becomes a row at once; callers that come in a burst join the
// table together, at most every BatchInterval, so that a view of ten thousand rows is laid out
// a few times a second, not once per caller.
class CallerTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TimeColumn, CallerColumn, RequestColumn, EndingColumn, ColumnCount };

    // The clock tells "today" from other days, in milliseconds since the epoch.
    static constexpr std::chrono::milliseconds BatchInterval {100};

    explicit CallerTable(std::function<qint64()> clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void addCaller(const CallerEntry &caller);
    void setEnding(quint64 id, CallerEnding ending);
    void countAskedNothing();
    // Makes the callers that wait for the end of the interval rows now.
    void showWaitingCallers();

    // "37 callers from 12 addresses since 09:12, and 950 connections that asked nothing", and
    // how many rows have gone, once some have.
    QString summary() const;
    // The rows as lines of tab-separated cells, in the order of the table, for the clipboard.
    QString rowsAsText(QList<int> rows) const;

    const CallerList &list() const { return callers; }

signals:
    void summaryChanged();

private:
    QString timeText(qint64 at, bool seconds) const;
    QString cellText(const CallerList::Row &row, int column) const;

    void intervalEnded();

    std::function<qint64()> now;
    qint64 since;
    CallerList callers;
    QList<CallerEntry> waiting; // callers of this interval, not rows yet
    QTimer batchTimer;          // runs while callers come closer together than the interval
};
