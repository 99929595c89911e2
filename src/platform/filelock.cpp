/*
 * Keeps one descriptor that open() fills, tryLock() locks without blocking and close() gives up;
 * without a successful open(), tryLock() ends in Failed with EBADF.
 */
#include "filelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool FileLock::open(const QString &path)
{
    // Opening again first gives up the earlier descriptor, and any lock held through it.
    close();
    // Close-on-exec: a program started from this one must not inherit the lock.
    descriptor = ::open(QFile::encodeName(path).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        errorCode = errno;
        error = QString::fromLocal8Bit(std::strerror(errorCode));
        return false;
    }
    return true;
}

FileLock::Attempt FileLock::tryLock()
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return Attempt::Taken;
    // An interrupted call counts as Held too, so the caller just tries again.
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Attempt::Held;
    errorCode = errno;
    error = QString::fromLocal8Bit(std::strerror(errorCode));
    return Attempt::Failed;
}

void FileLock::close()
{
    if (descriptor >= 0)
        ::close(descriptor);
    // With -1 a repeated close(), such as the destructor's, cannot hit a reused descriptor number.
    descriptor = -1;
}
