#pragma once

#include "callerlist.h"

#include <QAbstractTableModel>

#include <functional>

// The callers of the server as a table for File > Callers...: one row per caller that sent a
// request, with when it came, who it was, what it asked and how it ended, and the line above
// the table that counts them. Fed by the server from the program's start, whether or not a
// window shows it; nothing of it is stored.
class CallerTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TimeColumn, CallerColumn, RequestColumn, EndingColumn, ColumnCount };

    // The clock tells "today" from other days, in milliseconds since the epoch.
    explicit CallerTable(std::function<qint64()> clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void addCaller(const CallerEntry &caller);
    void setEnding(quint64 id, CallerEnding ending);
    void countAskedNothing();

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

    std::function<qint64()> now;
    qint64 since;
    CallerList callers;
};
