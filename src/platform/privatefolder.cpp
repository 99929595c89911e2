/*
 * Wraps the system calls that create a folder for one user, describe a path's entry and identify
 * the peer of a local socket. The calls are independent and share no state.
 */
#include "privatefolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace PrivateFolder {

uint userId()
{
    return geteuid();
}

void make(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // The mode is set only on a folder made just now; when mkdir fails, as it does for one that
    // exists, its mode stays as it was.
    if (::mkdir(name.constData(), 0700) == 0)
        ::chmod(name.constData(), 0700); // the umask may have taken the owner's bits
}

Entry entry(const QString &path)
{
    struct stat info
    {
    };
    Entry result;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    result.found = true;
    result.symbolicLink = S_ISLNK(info.st_mode);
    result.folder = S_ISDIR(info.st_mode);
    result.owner = info.st_uid;
    // Drops the file type bits: a folder's 040700 becomes 0700.
    result.mode = info.st_mode & 07777;
    return result;
}

qsizetype longestSocketPath()
{
    // One byte is kept for the terminating null, so an array of 108 bytes allows 107.
    return qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
}

bool peerIsThisUser(qintptr socketDescriptor)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == geteuid();
}

} // namespace PrivateFolder
