#include "singleinstance.h"

#include "launchtokens.h"

#include "client/fingerrequest.h"
#include "client/visibletext.h"
#include "platform/privatefolder.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>

namespace {

const QString LockName = QStringLiteral("finger-wumble.lock");
const QString SocketName = QStringLiteral("finger-wumble.socket");

// One line each way: "finger <query>" or "show" from the new start; "ok" from the running copy
// when it takes the request, "refused <reason>" when it does not. A copy from before the refusal
// reads anything but "ok" as no answer, so "ok" stays as it was.
//
// When its launcher gave it a token to bring a window forward with, the new start sends a second
// line, "token <token>", in the same write as the first. A copy from before the token reads one
// line and lets the rest go; the running copy takes the token line with the request when it has
// come, or later, until the caller closes, but never holds the query waiting for it.
const QByteArray FingerCommand = "finger ";
const QByteArray ShowCommand = "show";
const QByteArray TokenLine = "token ";
const QByteArray Accepted = "ok\n";
const QByteArray Refused = "refused ";
constexpr qint64 LongestRequest = 64 * 1024; // a line, more than any query takes
constexpr qint64 LongestTokenLine = 6 + LaunchTokens::LongestToken + 1;
constexpr qint64 LongestReply = 4 * 1024;
constexpr int CallerPatience = 5000; // ms a caller may take to say its line
constexpr int RetryInterval = 25;    // ms between tries while the running copy starts

// The token a line hands over, empty when the line is no token line or its token is unusable.
QByteArray tokenOf(QByteArray line)
{
    if (!line.endsWith('\n') || !line.startsWith(TokenLine))
        return {};
    line.chop(1);
    const QByteArray token = line.mid(TokenLine.size());
    return isUsableToken(token) ? token : QByteArray();
}

} // namespace

QString SingleInstance::defaultFolder(const QString &sharedTemporaryFolder)
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && whyUnsafe(runtime).isEmpty())
        return runtime;
    // One path per user that every copy computes alike, whatever its TMPDIR: so a folder another
    // user has spoilt makes no copy look elsewhere, and start() refuses it.
    const QString fallback =
        QDir(sharedTemporaryFolder)
            .filePath(QStringLiteral("finger-wumble-%1").arg(PrivateFolder::userId()));
    PrivateFolder::make(fallback);
    return fallback;
}

QString SingleInstance::whyUnsafe(const QString &folder)
{
    if (folder.isEmpty())
        return tr("there is no private runtime folder for this user");
    const PrivateFolder::Entry entry = PrivateFolder::entry(folder);
    if (!entry.found)
        return tr("cannot use the folder %1: %2").arg(folder, entry.error);
    if (entry.symbolicLink)
        return tr("%1 is a symbolic link, not a private folder").arg(folder);
    if (!entry.folder)
        return tr("%1 is not a folder").arg(folder);
    if (entry.owner != PrivateFolder::userId())
        return tr("the folder %1 belongs to another user").arg(folder);
    if (entry.mode != 0700)
        return tr("the folder %1 has mode %2, not 0700")
            .arg(folder, QString::number(entry.mode, 8).rightJustified(4, u'0'));
    if (QFile::encodeName(QDir(folder).filePath(SocketName)).size()
        > PrivateFolder::longestSocketPath())
        return tr("the path of the folder %1 is too long for a socket").arg(folder);
    return {};
}

SingleInstance::SingleInstance(const QString &runtimeFolder, QObject *parent)
    : QObject(parent), folder(runtimeFolder)
{}

SingleInstance::~SingleInstance()
{
    stopServing();
}

QString SingleInstance::socketPath() const
{
    return QDir(folder).filePath(SocketName);
}

SingleInstance::Outcome SingleInstance::start(const QString &query,
                                              std::chrono::milliseconds patience)
{
    error = whyUnsafe(folder);
    if (!error.isEmpty())
        return Outcome::NoSafeFolder;
    const QString lockPath = QDir(folder).filePath(LockName);
    // The lock is not handed on: a browser started from the Help menu must not hold it.
    if (!lock.open(lockPath)) {
        // A link in the lock's place is as unsafe as a folder that is one: every start would
        // lock what it points to, or nothing, and run.
        if (lock.errorNumber() == ELOOP) {
            error = tr("%1 is a symbolic link, not a lock file").arg(lockPath);
            return Outcome::NoSafeFolder;
        }
        error = tr("cannot open %1: %2").arg(lockPath, lock.errorString());
        return Outcome::Alone;
    }

    const QDeadlineTimer deadline(patience);
    for (;;) {
        const FileLock::Attempt attempt = lock.tryLock();
        if (attempt == FileLock::Attempt::Taken) {
            if (serve())
                return Outcome::Serving;
            // Holding the lock without a socket would leave every later start waiting.
            lock.close();
            return Outcome::Alone;
        }
        if (attempt == FileLock::Attempt::Failed) {
            error = tr("cannot lock %1: %2").arg(lockPath, lock.errorString());
            return Outcome::Alone;
        }
        switch (handOver(query, deadline)) {
        case Reply::Accepted:
            return Outcome::HandedOver;
        case Reply::Refused:
            return Outcome::Refused;
        case Reply::None:
            break;
        }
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

SingleInstance::Reply SingleInstance::handOver(const QString &query, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Reply::None;
    QByteArray request = (query.isEmpty() ? ShowCommand : FingerCommand + query.toUtf8()) + '\n';
    if (isUsableToken(activationToken))
        request += TokenLine + activationToken + '\n';
    socket.write(request);
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= LongestReply) {
        const bool more = socket.waitForReadyRead(int(deadline.remainingTime()));
        answer += socket.read(LongestReply + 1 - answer.size());
        if (!more)
            break;
    }
    if (answer == Accepted)
        return Reply::Accepted;
    if (answer.startsWith(Refused) && answer.endsWith('\n')) {
        answer.chop(1);
        error = visibleLine(QString::fromUtf8(answer.mid(Refused.size())));
        return Reply::Refused;
    }
    return Reply::None;
}

void SingleInstance::takeCallers()
{
    while (QLocalSocket *caller = server->nextPendingConnection()) {
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        if (!PrivateFolder::peerIsThisUser(caller->socketDescriptor())) {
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
    const bool tooLong = caller->bytesAvailable() > LongestRequest;
    if (!caller->canReadLine() && !tooLong)
        return;
    disconnect(caller, &QLocalSocket::readyRead, this, nullptr);
    QByteArray line = caller->readLine(LongestRequest + 1);
    // The token line, when it came with the request; otherwise it may still come.
    const bool tokenLineRead = caller->canReadLine();
    const QByteArray token =
        tokenLineRead ? tokenOf(caller->readLine(LongestTokenLine + 1)) : QByteArray();
    QString query;
    QString refusal;
    if (!line.endsWith('\n')) {
        refusal = tr("the request is longer than %1 bytes").arg(LongestRequest);
    } else if (line.chop(1); line.startsWith(FingerCommand)) {
        query = QString::fromUtf8(line.mid(FingerCommand.size()));
        // Taken only as a query this start would take from its own command line: whole, or not.
        const ParsedFingerRequest parsed = parseFingerRequest(query);
        if (!parsed.isValid())
            refusal = parsed.error;
        else if (taker)
            refusal = taker(query, token);
    } else if (line == ShowCommand) {
        if (taker)
            refusal = taker(query, token);
    } else {
        refusal = tr("the request is neither a query nor a call to show the window");
    }
    if (!refusal.isEmpty()) {
        caller->write(Refused + visibleLine(refusal).left(LongestReply / 4).toUtf8() + '\n');
        caller->disconnectFromServer();
        return;
    }
    caller->write(Accepted);
    if (tokenLineRead) {
        caller->disconnectFromServer();
    } else {
        connect(caller, &QLocalSocket::readyRead, this, [this, caller] { readLateToken(caller); });
        readLateToken(caller);
    }
    emit queryHandedOver(query, token);
}

void SingleInstance::readLateToken(QLocalSocket *caller)
{
    if (!caller->canReadLine() && caller->bytesAvailable() <= LongestTokenLine)
        return;
    disconnect(caller, &QLocalSocket::readyRead, this, nullptr);
    const QByteArray token = tokenOf(caller->readLine(LongestTokenLine + 1));
    caller->disconnectFromServer();
    if (!token.isEmpty())
        emit activationTokenHandedOver(token);
}
