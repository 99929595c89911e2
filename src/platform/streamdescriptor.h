#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QHostAddress;
class QSocketNotifier;

// A non-blocking TCP descriptor, the two notifiers that watch it and the output that waits for
// the system to take it. The finger client's socket and the server's slots keep the rules of a
// connection (states, timers, what is read ahead) and leave the system calls to this.
//
// Nothing here emits from inside a call into it: readable() and writable() come from the event
// loop, and only while they are watched for.
class StreamDescriptor : public QObject
{
    Q_OBJECT

public:
    // What one receive() found: bytes, the peer's orderly end, a failure, or (all empty)
    // nothing yet.
    struct Arrival
    {
        qsizetype bytes = 0; // written to the buffer given
        bool ended = false;  // the peer has sent all it will send
        int error = 0;       // the errno of a failed connection; 0 when it did not fail
    };

    // What one flush() did.
    struct Sending
    {
        qsizetype bytes = 0; // taken by the system in this call
        int error = 0;       // the errno of a failed connection; 0 when it did not fail
    };

    explicit StreamDescriptor(QObject *parent = nullptr);
    // Closes the descriptor, as close() does.
    ~StreamDescriptor() override;

    // Opens a descriptor and starts connecting it to the address; the outcome shows as
    // writable(), once writing is watched, and connectOutcome() tells it. False, with nothing
    // open and the errno in failure, when the connect fails at once.
    bool connectTo(const QHostAddress &address, quint16 port, int &failure);
    // The errno the connect ended with; 0 when it succeeded.
    int connectOutcome() const;

    // Takes over a connected descriptor handed out by a listening socket and makes it
    // non-blocking. False, with the handle closed, when it holds one already or the handle is
    // not a descriptor it can use.
    bool adopt(qintptr handle);

    bool isOpen() const { return fd >= 0; }
    // Stops watching, closes the descriptor and drops the output that waits.
    void close();

    void watchReading(bool on);
    bool isWatchingReading() const;
    void watchWriting(bool on);

    // One read of what the system holds, at most size bytes (size > 0).
    Arrival receive(char *into, qsizetype size);
    // Reads and throws away what the system holds, so that closing does not answer unread
    // input with a reset; at most 256 KiB a call, so that a peer that keeps sending cannot
    // hold the caller here (readable() comes again for the rest). True when this call found
    // that the peer has closed its side; a failed connection (a reset) puts its errno into
    // *error when that is given.
    bool discardInput(int *error = nullptr);

    // Adds bytes to the output that waits; flush() hands it on.
    void queue(const QByteArray &data);
    bool hasOutput() const { return outputSent < output.size(); }
    // Hands the waiting output to the system as far as it takes it, and watches writing while
    // some is left. A failure leaves the output and the watch as they were.
    Sending flush();
    // Tells the peer that nothing more comes, leaving the receiving side open.
    void shutDownSending();

    // The peer's address as socketaddress::peerOf() finds it, also for a peer that reset the
    // connection before it was adopted. Empty when the system cannot tell.
    QString peerAddress() const;

    // The system's text for an errno.
    static QString describeError(int errorNumber);

signals:
    void readable();
    void writable();

private:
    void watch(int descriptor);

    int fd = -1;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    QByteArray output;
    qsizetype outputSent = 0;
};
