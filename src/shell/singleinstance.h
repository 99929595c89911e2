#pragma once

#include "platform/filelock.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

// Keeps the program to one running copy per user, since only one can serve port 79. The first
// start holds a lock in the user's runtime folder for as long as it runs and listens on a local
// socket beside it; a later start finds the lock taken, hands its query over the socket and
// ends. A folder that is not the user's alone is refused, and so is the start: another user
// must not be able to make the program run without the check, or listen in its place.
//
// The lock is a flock() on a file, which the kernel lets go when its holder ends, however it
// ends: a crashed copy leaves nothing that blocks the next start, and of two copies started at
// the same moment exactly one gets it. The folder is the user's own (owned by the user, mode
// 0700, checked before use), the socket is made for its owner only, and each caller's user id
// is checked again on the socket, so no other user can hand the window a query.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Serving,      // this is the running copy; handed queries go to the query taker
        HandedOver,   // the running copy took the query; this start ends
        NoAnswer,     // a running copy holds the lock but took nothing in the time allowed
        Refused,      // the running copy would not take the query; errorString() says why
        NoSafeFolder, // the folder is not the user's alone, or the lock file is a symbolic link:
                      // no telling whether a copy runs
        Alone,        // the lock or the socket failed: this copy runs without the check
    };

    // The user's runtime folder, $XDG_RUNTIME_DIR when it is an absolute path to a safe folder
    // (see whyUnsafe()); otherwise finger-wumble-<user id> in the shared temporary folder, made
    // with mode 0700 when it is not there. That one is not checked here: start() checks it.
    static QString defaultFolder(const QString &sharedTemporaryFolder = QStringLiteral("/tmp"));
    // Why the lock and the socket cannot be kept in this folder, empty when they can: it must be
    // a folder of this user's (no symbolic link) with mode 0700, short enough for a socket path.
    static QString whyUnsafe(const QString &folder);

    explicit SingleInstance(const QString &runtimeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The token the launcher gave this start to bring a window forward with (see LaunchTokens):
    // handed to the running copy with the query, whose window then comes forward in its place.
    // An unusable token is not handed on.
    void setActivationToken(const QByteArray &token) { activationToken = token; }

    // Becomes the running copy, or hands the query (empty: only show the window) to the one
    // that runs. A running copy that is still starting or already ending is given `patience`.
    Outcome start(const QString &query,
                  std::chrono::milliseconds patience = std::chrono::seconds(10));

    // What the running copy does with a query handed to it (empty: only show the window) and
    // the activation token that came with it (empty: none came), and why it does not take the
    // query, empty when it does. A query is refused without asking when it is no query the
    // command line would take. Without a taker every such query is taken.
    using QueryTaker =
        std::function<QString(const QString &query, const QByteArray &activationToken)>;
    void setQueryTaker(QueryTaker takeQuery) { taker = std::move(takeQuery); }

    QString errorString() const { return error; }
    QString socketPath() const;

    // Stops taking queries: the program is ending, and a later start should wait for the lock
    // rather than talk to a window that is going away.
    void stopServing();

signals:
    // Another start of the program handed this query on, and it was taken; an empty query only
    // asks the window to show itself. The token is the one that came with it, if any.
    void queryHandedOver(const QString &query, const QByteArray &activationToken);
    // The activation token of a query taken already, which came after it: the window may come
    // forward with it now.
    void activationTokenHandedOver(const QByteArray &activationToken);

private:
    enum class Reply { None, Accepted, Refused };

    bool serve();
    Reply handOver(const QString &query, const QDeadlineTimer &deadline);
    void takeCallers();
    void readRequest(QLocalSocket *caller);
    void readLateToken(QLocalSocket *caller);

    QString folder;
    FileLock lock;
    QLocalServer *server = nullptr;
    QString error;
    QueryTaker taker;
    QByteArray activationToken;
};
