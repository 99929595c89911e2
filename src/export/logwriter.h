#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BusyState;
class QThread;

// Writes one log file off the GUI thread, so a large pane on a slow or network disk never
// freezes the window or keeps the server from answering. The window is busy from the start of
// the write until it has ended. Only one write runs at a time. The writer shows nothing itself:
// it reports a failure through failed(), and its owner tells the user.
class LogWriter : public QObject
{
    Q_OBJECT

public:
    // Does the writing itself, on the worker thread: false with the reason in `error`.
    using WriteFunction =
        std::function<bool(const QString &fileName, const QStringList &pieces, QString *error)>;

    // `write` defaults to the atomic log file write.
    explicit LogWriter(BusyState &busyState, QObject *parent = nullptr, WriteFunction write = {});
    // A write still running is let finish first, so a save the user asked for is never lost
    // half-way when its owner goes away (the program closing meanwhile).
    ~LogWriter() override;

    // Starts writing the pieces and a last line end over `fileName` and returns at once.
    // Refused, doing nothing and returning false, while a write is running.
    bool write(const QString &fileName, const QStringList &pieces);
    bool isWriting() const;

signals:
    // The write failed; `reason` names the file and the cause, as the user is to read it.
    // Comes after the window is no longer busy, and before finished().
    void failed(const QString &reason);
    // The write has ended and the window is no longer busy. Both signals come from the event
    // loop, never from inside write(), so an owner may connect to them once write() returned.
    void finished(bool saved);

private:
    struct Outcome;

    void writeEnded();

    BusyState &busy;
    WriteFunction writeFunction;

    QThread *writeThread = nullptr;
    std::shared_ptr<Outcome> runningOutcome;
};
