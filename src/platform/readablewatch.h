#pragma once

#include <QObject>
#include <QSet>

class QSocketNotifier;

// Tells which of many sockets have become readable (data, or the peer's close), through one
// epoll set: thousands of waiting callers cost the event loop a single descriptor. Each socket
// is reported once, then no longer watched.
class ReadableWatch : public QObject
{
    Q_OBJECT

public:
    explicit ReadableWatch(QObject *parent = nullptr);
    ~ReadableWatch() override;

    void watch(qintptr handle);
    // Stops watching; call it before the socket changes hands or is closed. Costs nothing for
    // a socket that is not watched, as most callers never are.
    void forget(qintptr handle);

signals:
    void readable(qintptr handle);

private:
    void collect();

    int poll = -1;
    QSocketNotifier *notifier = nullptr;
    QSet<qintptr> watched; // in the epoll set, reported or not
};
