#pragma once

#include <QString>

// An exclusive flock() on a file. The kernel lets it go when its holder ends, however it ends:
// a crashed holder leaves nothing that blocks the next one, and of two processes that try at the
// same moment exactly one gets it.
class FileLock
{
public:
    enum class Attempt {
        Taken,  // this process holds the lock now
        Held,   // another process holds it; try again later
        Failed, // the system refused; errorString() says why
    };

    FileLock() = default;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock() { close(); }

    // Opens the lock file, made with mode 0600 where it is not there and never followed through
    // a symbolic link; false with errorString() when it cannot be opened.
    bool open(const QString &path);
    Attempt tryLock();
    // Lets the lock go, if it is held, and closes the file.
    void close();

    QString errorString() const { return error; }
    // The system's error number of the last failure: ELOOP from open() is a symbolic link at
    // the path.
    int errorNumber() const { return errorCode; }

private:
    int descriptor = -1;
    QString error;
    int errorCode = 0;
};
