/*
 * Collects many sockets in one epoll set whose own descriptor drives a single QSocketNotifier.
 * watch() adds a socket, and when the notifier fires, collect() takes each ready one out through
 * forget() before emitting readable().
 */
#include "readablewatch.h"

#include <QSocketNotifier>

#include <sys/epoll.h>
#include <unistd.h>

ReadableWatch::ReadableWatch(QObject *parent) : QObject(parent)
{
    poll = ::epoll_create1(EPOLL_CLOEXEC);
    if (poll < 0)
        return; // then nobody is reported, and waiting callers go by age alone
    notifier = new QSocketNotifier(poll, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ReadableWatch::collect);
}

ReadableWatch::~ReadableWatch()
{
    if (poll >= 0)
        ::close(poll);
}

void ReadableWatch::watch(qintptr handle)
{
    if (poll < 0)
        return;
    epoll_event event {};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = int(handle);
    // Recorded only when the kernel accepted it, so forget() never deletes a socket that was not
    // added.
    if (::epoll_ctl(poll, EPOLL_CTL_ADD, int(handle), &event) == 0)
        watched.insert(handle);
}

void ReadableWatch::forget(qintptr handle)
{
    if (watched.remove(handle))
        ::epoll_ctl(poll, EPOLL_CTL_DEL, int(handle), nullptr);
}

void ReadableWatch::collect()
{
    // With more than 64 ready, the rest keep the epoll descriptor readable and a later activation
    // fetches them.
    epoll_event events[64];
    const int ready = ::epoll_wait(poll, events, 64, 0);
    for (int i = 0; i < ready; ++i) {
        const int handle = events[i].data.fd;
        // Done before the signal, so that a receiver may close the socket or watch it again.
        forget(handle);
        emit readable(handle);
    }
}
