// The message a second start hands to the running window, as the running window reads it, in
// pieces: a line it takes is handed on exactly as sent, whatever the pieces, and answered "ok";
// anything else is handed on never and answered with the reason it is refused; a caller is
// answered once at most. The line after a request taken hands on its token exactly when it is a
// token line with a usable token, whatever the pieces; no other token is ever handed on.

#include "fuzzinput.h"

#include "client/fingerrequest.h"
#include "shell/launchtokens.h"
#include "shell/singleinstance.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray FingerCommand = "finger ";
const QByteArray TokenLine = "token ";

// Lines up to this long that say what the window takes must be taken.
constexpr qsizetype SureLength = 4096;

struct Running
{
    Running()
    {
        if (!folder.isValid() || instance.start(QString()) != SingleInstance::Outcome::Serving)
            fuzzFailure("the running copy cannot start", instance.errorString());
        QObject::connect(&instance, &SingleInstance::queryHandedOver,
                         [this](const QString &query, const QByteArray &token) {
                             handed << query;
                             if (!token.isEmpty())
                                 tokens << token;
                         });
        QObject::connect(&instance, &SingleInstance::activationTokenHandedOver,
                         [this](const QByteArray &token) { tokens << token; });
    }
    QTemporaryDir folder;
    SingleInstance instance {folder.path()};
    QStringList handed;
    QByteArrayList tokens; // with the query or after it
};

int connectTo(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        fuzzFailure("no socket", path);
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        fuzzFailure("cannot connect", path);
    return fd;
}

void sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count <= 0)
            return; // the window has let the caller go
        sent += count;
        QCoreApplication::processEvents();
    }
}

// What the window answers, once it has closed the connection.
QByteArray answerOf(int fd)
{
    QByteArray answer;
    for (int round = 0; round < 100000; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pollfd wait {fd, POLLIN, 0};
        if (::poll(&wait, 1, round < 1000 ? 0 : 1) <= 0)
            continue;
        char buffer[256];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count <= 0) {
            if (qEnvironmentVariableIsSet("FW_ROUNDS"))
                fprintf(stderr, "rounds %d\n", round);
            return answer;
        }
        answer.append(buffer, count);
    }
    fuzzFailure("the window never lets the caller go");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startFuzzApplication();
    static Running running;
    running.handed.clear();
    running.tokens.clear();

    FuzzInput input(data, size);
    // Now and then a long run of text after the first seven bytes, to reach the longest line.
    const unsigned padding = input.takeChoice();
    QList<QByteArray> pieces;
    while (!input.isEmpty())
        pieces << input.takePiece();
    if (padding > 0xF0 && !pieces.isEmpty())
        pieces.first().insert(qMin<qsizetype>(7, pieces.first().size()),
                              QByteArray(qsizetype(padding - 0xF0) * 8191, 'a'));
    const QByteArray message = pieces.join();

    const int fd = connectTo(running.instance.socketPath());
    QCoreApplication::processEvents();
    for (const QByteArray &piece : std::as_const(pieces)) {
        sendAll(fd, piece);
        QCoreApplication::processEvents();
    }
    ::shutdown(fd, SHUT_WR);
    const QByteArray answer = answerOf(fd);
    ::close(fd);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // deferred deletes of the connection

    const qsizetype end = message.indexOf('\n');
    const QByteArray line = end < 0 ? QByteArray() : message.left(end);
    const bool show = end >= 0 && line == "show";
    const bool finger = end >= 0 && line.startsWith(FingerCommand) && line != FingerCommand;
    const QString query = finger ? QString::fromUtf8(line.mid(FingerCommand.size())) : QString();

    // The window answers a line it reads whole: "ok" when it takes it, else why it refuses it.
    // A caller that never ends a line, within the longest request, gets no answer at all.
    const bool refused =
        answer.startsWith("refused ") && answer.endsWith('\n') && answer.count('\n') == 1;
    FUZZ_CHECK(running.handed.size() <= 1, describe(message));
    FUZZ_CHECK(answer.isEmpty() || answer == "ok\n" || refused, describe(answer));
    FUZZ_CHECK((answer == "ok\n") == !running.handed.isEmpty(),
               describe(message) + " answered " + describe(answer));
    if (refused) {
        // The reason is shown on a terminal: no control character reaches it.
        const QByteArray reason = answer.mid(8).chopped(1);
        FUZZ_CHECK(std::none_of(reason.begin(), reason.end(),
                                [](char c) { return uchar(c) < 0x20 || c == 0x7f; }),
                   describe(answer));
    }
    // The token line is the one right after the request, whole.
    const qsizetype tokenEnd = end < 0 ? -1 : message.indexOf('\n', end + 1);
    const QByteArray secondLine =
        tokenEnd < 0 ? QByteArray() : message.mid(end + 1, tokenEnd - end - 1);
    const QByteArray token =
        secondLine.startsWith(TokenLine) ? secondLine.mid(TokenLine.size()) : "";
    const bool tokenHanded = !running.handed.isEmpty() && isUsableToken(token);
    FUZZ_CHECK(running.tokens == (tokenHanded ? QByteArrayList {token} : QByteArrayList()),
               describe(message).left(400) + " handed on the tokens "
                   + describe(running.tokens.join(' ')).left(400));
    if (!running.handed.isEmpty()) {
        FUZZ_CHECK(show || finger, describe(message));
        FUZZ_CHECK(running.handed.first() == query,
                   describe(message).left(200) + " handed on as "
                       + describe(running.handed.first()).left(200));
        if (finger)
            FUZZ_CHECK(parseFingerRequest(query).isValid(), describe(message).left(200));
    } else {
        const bool sure = show || (finger && parseFingerRequest(query).isValid());
        FUZZ_CHECK(!(sure && line.size() <= SureLength), describe(message));
    }
    return 0;
}
