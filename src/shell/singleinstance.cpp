#include "singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString LockName = QStringLiteral("finger-wumble.lock");
const QString SocketName = QStringLiteral("finger-wumble.socket");

// One line each way: "finger <query>" or "show" from the new start, "ok" from the running copy.
const QByteArray FingerCommand = "finger ";
const QByteArray ShowCommand = "show";
const QByteArray Accepted = "ok\n";
constexpr qint64 LongestRequest = 64 * 1024;
constexpr int CallerPatience = 5000; // ms a caller may take to say its line
constexpr int RetryInterval = 25;    // ms between tries while the running copy starts

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool callerIsThisUser(const QLocalSocket *caller)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return getsockopt(int(caller->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size)
               == 0
           && credentials.uid == geteuid();
}

} // namespace

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::SingleInstance(const QString &runtimeFolder, QObject *parent)
    : QObject(parent), folder(runtimeFolder)
{}

SingleInstance::~SingleInstance()
{
    stopServing();
    if (lockDescriptor >= 0)
        ::close(lockDescriptor);
}

QString SingleInstance::socketPath() const
{
    return QDir(folder).filePath(SocketName);
}

SingleInstance::Outcome SingleInstance::start(const QString &query,
                                              std::chrono::milliseconds patience)
{
    if (folder.isEmpty()) {
        error = tr("there is no private runtime folder for this user");
        return Outcome::Alone;
    }
    const QByteArray lockPath = QFile::encodeName(QDir(folder).filePath(LockName));
    // Close-on-exec: a browser started from the Help menu must not inherit the lock.
    lockDescriptor = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockDescriptor < 0) {
        error = tr("cannot open %1: %2").arg(QFile::decodeName(lockPath), systemError());
        return Outcome::Alone;
    }

    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (::flock(lockDescriptor, LOCK_EX | LOCK_NB) == 0) {
            if (serve())
                return Outcome::Serving;
            // Holding the lock without a socket would leave every later start waiting.
            ::close(lockDescriptor);
            lockDescriptor = -1;
            return Outcome::Alone;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = tr("cannot lock %1: %2").arg(QFile::decodeName(lockPath), systemError());
            return Outcome::Alone;
        }
        if (handOver(query, deadline))
            return Outcome::HandedOver;
        if (deadline.hasExpired()) {
            error = tr("Finger Wumble is running but does not answer");
            return Outcome::NoAnswer;
        }
        // The running copy has the lock but no socket yet, or it is ending: try again soon.
        QThread::msleep(RetryInterval);
    }
}

bool SingleInstance::serve()
{
    // A socket file left by a copy that crashed: the lock says nobody listens on it.
    QLocalServer::removeServer(socketPath());
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        error = tr("cannot listen on %1: %2").arg(socketPath(), server->errorString());
        delete server;
        server = nullptr;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::takeCallers);
    return true;
}

void SingleInstance::stopServing()
{
    if (server) {
        server->close();
        delete server;
        server = nullptr;
    }
}

bool SingleInstance::handOver(const QString &query, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write((query.isEmpty() ? ShowCommand : FingerCommand + query.toUtf8()) + '\n');
    QByteArray answer;
    while (!answer.contains('\n')) {
        const bool more = socket.waitForReadyRead(int(deadline.remainingTime()));
        answer += socket.readAll();
        if (!more)
            break;
    }
    return answer == Accepted;
}

void SingleInstance::takeCallers()
{
    while (QLocalSocket *caller = server->nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        if (!callerIsThisUser(caller)) {
            caller->abort();
            caller->deleteLater();
            continue;
        }
        connect(caller, &QLocalSocket::readyRead, this, [this, caller] { readRequest(caller); });
        QTimer::singleShot(CallerPatience, caller, &QLocalSocket::abort);
        readRequest(caller);
    }
}

void SingleInstance::readRequest(QLocalSocket *caller)
{
    if (!caller->canReadLine()) {
        if (caller->bytesAvailable() > LongestRequest)
            caller->abort();
        return;
    }
    QByteArray line = caller->readLine(LongestRequest + 1);
    if (!line.endsWith('\n'))
        return caller->abort(); // longer than any request: refused, never handed on cut
    line.chop(1);
    QString query;
    if (line.startsWith(FingerCommand)) {
        query = QString::fromUtf8(line.mid(FingerCommand.size()));
        if (query.isEmpty())
            return caller->abort();
    } else if (line != ShowCommand) {
        return caller->abort();
    }
    disconnect(caller, &QLocalSocket::readyRead, this, nullptr);
    caller->write(Accepted);
    caller->disconnectFromServer();
    emit queryHandedOver(query);
}
