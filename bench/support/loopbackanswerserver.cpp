/*
 * One thread accepts callers and answers them in turn, while the owner reads the results. The two
 * share the atomic stopping and sent, and served under its lock; the listener and its port are set
 * before the thread starts. Call either start() or serveOn(), and only once, as assigning to a
 * thread that still runs ends the program.
 */
#include "loopbackanswerserver.h"

#include "benchfigures.h"
#include "loopbackaddress.h"

#include <sys/socket.h>
#include <unistd.h>

LoopbackAnswerServer::LoopbackAnswerServer(QByteArray answer, Mode answerMode)
    : reply(std::move(answer)), mode(answerMode)
{}

LoopbackAnswerServer::~LoopbackAnswerServer()
{
    // Set before the shutdown, so that the woken accept finds it true and the loop ends.
    stopping = true;
    if (listener >= 0)
        shutdown(listener, SHUT_RDWR); // wakes the accept
    if (thread.joinable())
        thread.join();
    // Closed only after the join: until then the thread may still use this descriptor.
    if (listener >= 0)
        close(listener);
}

bool LoopbackAnswerServer::start(quint16 port)
{
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopbackAddress(port);
    socklen_t length = sizeof address;
    // For port 0 the system picks one at bind, and getsockname tells which.
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener, 16) != 0
        || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    listeningPort = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
    return true;
}

void LoopbackAnswerServer::serveOn(int listeningSocket)
{
    listener = listeningSocket;
    sockaddr_in address {};
    socklen_t length = sizeof address;
    if (getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        listeningPort = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
}

std::vector<double> LoopbackAnswerServer::servedSeconds() const
{
    const std::lock_guard<std::mutex> lock(servedLock);
    return served;
}

void LoopbackAnswerServer::serve()
{
    while (!stopping) {
        const int caller = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (caller < 0)
            continue;
        const Stopwatch watch;
        answer(caller);
        close(caller);
        // Taken only after the caller is done, so servedSeconds() never waits for a slow one.
        const std::lock_guard<std::mutex> lock(servedLock);
        served.push_back(watch.wallSeconds());
    }
}

void LoopbackAnswerServer::answer(int caller)
{
    char buffer[4096];
    QByteArray query;
    // The query may come in pieces, "bo" and then "b\r\n"; a caller that closes before the line
    // feed gets no answer.
    while (!query.contains('\n')) {
        const ssize_t got = recv(caller, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        query.append(buffer, got);
    }
    do {
        const char *data = reply.constData();
        qsizetype left = reply.size();
        while (left > 0) {
            // send may take only part: of 1000 bytes it may take 600, and the next round offers
            // the other 400. MSG_NOSIGNAL turns a vanished caller into an error instead of a
            // signal that would end the process.
            const ssize_t written = send(caller, data, size_t(left), MSG_NOSIGNAL);
            if (written <= 0)
                return; // the caller has gone, or has cut the answer off
            sent += written;
            data += written;
            left -= written;
        }
    } while (mode == Mode::Endless && !stopping);
    shutdown(caller, SHUT_WR);
    // Closing with input still unread could reset the connection and cost the caller the end of
    // the answer.
    while (recv(caller, buffer, sizeof buffer, 0) > 0) {}
}
