#pragma once

#include <QString>

// What the program asks of the file system about a folder meant for this user alone.
namespace PrivateFolder {

// The effective user id of this process.
uint userId();

// Makes the folder with mode 0700 where it is not there, whatever the umask.
void make(const QString &path);

// The folder's entry itself, a symbolic link not followed.
struct Entry
{
    bool found = false;
    QString error; // why it could not be looked at, when not found
    bool symbolicLink = false;
    bool folder = false;
    uint owner = 0;
    uint mode = 0; // the permission bits with set-id and sticky bits
};
Entry entry(const QString &path);

// How long a local socket's path may be, in bytes.
qsizetype longestSocketPath();

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr socketDescriptor);

} // namespace PrivateFolder
