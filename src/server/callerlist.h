#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// How a caller's connection ended.
enum class CallerEnding {
    Pending,   // the reply is still on its way
    Answered,  // the whole reply went out
    LeftEarly, // the caller reset the connection, or stopped reading, before the whole reply
};

// One caller that sent a request, as the server tells of it when its log line is written.
struct CallerEntry
{
    quint64 id = 0;     // one number per caller, in the order their requests came
    qint64 at = 0;      // when its request came, in milliseconds since the epoch
    QString name;       // as its log line names it: its host name, or else its address
    QString address;    // the address it called from
    QByteArray request; // its first arrival, as the server read it
    CallerEnding ending = CallerEnding::Pending;
};

// The callers that sent a request, newest last, for the user to look back on: at most MostRows
// of them, the oldest going first, with the counts of everything since the list began (callers,
// their addresses, the connections that asked nothing and the rows that went). Everything here
// is bounded, whatever comes in.
class CallerList
{
public:
    static constexpr int MostRows = 10000;
    // Distinct addresses are told apart up to this many; beyond it the count says "at least".
    static constexpr int MostAddresses = 100000;
    // The characters of a request a row shows; a longer one is cut there.
    static constexpr int RequestShown = 200;

    struct Row
    {
        quint64 id = 0;
        qint64 at = 0;
        QString name;
        QString request;             // in the form shown, at most RequestShown characters
        qsizetype requestLength = 0; // of the whole request in that form
        CallerEnding ending = CallerEnding::Pending;
    };

    int rowCount() const { return int(rows.size()); }
    const Row &row(int index) const { return rows.at(index); }

    // Whether the next caller makes the oldest row go.
    bool isFull() const { return rows.size() >= MostRows; }
    // Drops the oldest rows, at most as many as there are.
    void dropOldest(int count);
    // Adds a row at the end, after dropping the oldest one when the list is full.
    void add(const CallerEntry &caller);
    // The row of the caller whose connection ended, now with its ending; -1 when the caller
    // is not (or no longer) listed.
    int setEnding(quint64 id, CallerEnding ending);
    // A connection that ended without a request: silent, reset, or closed to serve others.
    void countAskedNothing() { ++askedNothingCount; }

    qint64 callers() const { return callerCount; }
    // Distinct addresses of the callers, counted up to MostAddresses.
    int addresses() const { return int(addressesSeen.size()); }
    bool addressesBeyondCount() const { return moreAddresses; }
    qint64 askedNothing() const { return askedNothingCount; }
    // Rows dropped to keep the list within MostRows.
    qint64 gone() const { return goneCount; }

private:
    QList<Row> rows;
    QSet<QString> addressesSeen;
    bool moreAddresses = false;
    qint64 callerCount = 0;
    qint64 askedNothingCount = 0;
    qint64 goneCount = 0;
};

// What a caller asked, as the list shows it: its first arrival up to the first CR or LF,
// decoded as UTF-8 (a byte that is not shows as U+FFFD) and shown as the pane shows text from
// strangers, controls in caret notation and direction controls by their code points.
QString shownRequest(const QByteArray &arrival);
