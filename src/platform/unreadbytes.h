#pragma once

#include <QByteArray>

#include <utility>

// Takes up to maxSize of the bytes a socket holds for its owner, oldest first, as
// QIODevice::read() does.
inline QByteArray takeUnread(QByteArray &unread, qint64 maxSize)
{
    if (maxSize >= unread.size())
        return std::exchange(unread, QByteArray());
    QByteArray taken = unread.left(qMax<qint64>(0, maxSize));
    unread.remove(0, taken.size());
    return taken;
}
