// The caller's request line as the server reads it, in pieces: whatever a caller sends, and
// however it comes apart on the way, a caller that sends anything is logged once and gets the
// reply once, whole and as it stands, with no reset, however much more it sends; a caller that
// sends nothing and closes gets nothing; and every slot is free again afterwards. What the
// caller asked, as the list of callers shows it, is the start of what it sent, holds no
// control or direction character and is never longer than the list's cut.

#include "fuzzinput.h"

#include "profile/fingervalues.h"
#include "server/callerlist.h"
#include "server/fingerreply.h"
#include "server/fingerserver.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Every caller is known to have no host name, so that its line is logged at once.
class NoNames final : public PeerNameLookup
{
public:
    std::optional<QString> knownName(const QString &) const override { return QString(); }
    bool lookUp(const QString &) override { return false; }
};

struct Server
{
    Server()
    {
        values.realName = QStringLiteral("Bob Smith");
        values.email = QStringLiteral("bob@example.org");
        values.description = QStringLiteral("Plans: none\r\nMore: \u00e9\u4e00");
        buildStartupReply(values);
        server.setReply(values.reply);
        server.setPeerNameLookup(&names);
        QObject::connect(&server, &FingerServer::callerLogged,
                         [this](const QString &line, const CallerEntry &caller) {
                             logged << line;
                             callers << caller;
                         });
        if (!server.listen(QHostAddress::LocalHost, 0))
            fuzzFailure("the server cannot listen", server.errorString());
        QString withBanner = values.reply;
        applyBanner(withBanner);
        reply = wireReply(withBanner);
    }
    FingerValues values;
    NoNames names;
    FingerServer server;
    QStringList logged;
    QList<CallerEntry> callers;
    QByteArray reply;
};

// A character that must not reach the screen as itself from a stranger's request.
bool controlsTheScreen(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || (u >= 0x202a && u <= 0x202e)
           || (u >= 0x2066 && u <= 0x2069);
}

void checkShownRequest(const CallerEntry &caller, const QByteArray &sent)
{
    FUZZ_CHECK(!caller.request.isEmpty() && sent.startsWith(caller.request),
               describe(sent) + " read as " + describe(caller.request));
    CallerList list;
    list.add(caller);
    const CallerList::Row &row = list.row(0);
    FUZZ_CHECK(row.request.size() <= CallerList::RequestShown
                   && row.requestLength >= row.request.size(),
               describe(sent) + " shown as " + describe(row.request));
    FUZZ_CHECK(shownRequest(caller.request).startsWith(row.request), describe(row.request));
    FUZZ_CHECK(std::none_of(row.request.cbegin(), row.request.cend(), controlsTheScreen),
               describe(sent) + " shown as " + describe(row.request));
}

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0)
        fuzzFailure("no socket", QString::fromLocal8Bit(strerror(errno)));
    // libFuzzer's timer may interrupt the call; the connection then goes on by itself.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        pollfd wait {fd, POLLOUT, 0};
        int error = errno;
        socklen_t size = sizeof error;
        if (error != EINTR || ::poll(&wait, 1, 5000) != 1
            || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            fuzzFailure("cannot connect to the server", QString::fromLocal8Bit(strerror(error)));
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startFuzzApplication();
    static Server running;
    running.logged.clear();
    running.callers.clear();

    FuzzInput input(data, size);
    QList<QByteArray> pieces;
    while (!input.isEmpty())
        pieces << input.takePiece();
    const QByteArray request = pieces.join();

    const int fd = connectTo(running.server.serverPort());
    QCoreApplication::processEvents();
    bool reset = false;
    for (const QByteArray &piece : std::as_const(pieces)) {
        for (qsizetype sent = 0; sent < piece.size() && !reset;) {
            const ssize_t count =
                ::send(fd, piece.constData() + sent, size_t(piece.size() - sent), MSG_NOSIGNAL);
            if (count > 0)
                sent += count;
            else if (errno != EINTR)
                reset = true;
        }
        QCoreApplication::processEvents();
    }
    // A caller that sends nothing ends by closing its side; one that sends anything is answered.
    if (request.isEmpty())
        ::shutdown(fd, SHUT_WR);

    QByteArray answer;
    bool ended = false;
    for (int round = 0; round < 100000 && !ended; ++round) {
        QCoreApplication::processEvents();
        pollfd wait {fd, POLLIN, 0};
        if (::poll(&wait, 1, round < 1000 ? 0 : 1) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0)
            answer.append(buffer, count);
        else if (count == 0 || errno != EAGAIN)
            ended = true;
        reset = reset || (count < 0 && errno != EAGAIN);
    }
    FUZZ_CHECK(ended, describe(request) + ": the server never closed");
    // Closed with a reset once the reply is in: thousands of runs a second would otherwise
    // leave as many connections waiting out their time, until no local port is left.
    const linger abortive {1, 0};
    if (!request.isEmpty())
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(fd);
    for (int round = 0; round < 100000 && running.server.slotsInUse() > 0; ++round)
        QCoreApplication::processEvents();

    FUZZ_CHECK(!reset, describe(request) + ": reset");
    FUZZ_CHECK(running.server.slotsInUse() == 0, describe(request));
    if (request.isEmpty()) {
        FUZZ_CHECK(answer.isEmpty() && running.logged.isEmpty(), describe(answer));
    } else {
        FUZZ_CHECK(answer == running.reply, describe(request) + " answered " + describe(answer));
        FUZZ_CHECK(running.logged.size() == 1 && running.logged.first().contains("127.0.0.1"),
                   describe(request) + " logged " + describe(running.logged.join(u'|')));
        FUZZ_CHECK(running.callers.size() == 1, describe(request));
        checkShownRequest(running.callers.first(), request);
    }
    return 0;
}
