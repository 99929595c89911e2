/*
 * Enters a new network namespace, directly or else through a user namespace that maps the caller
 * to root, then raises loopback there, since a new namespace starts with it down. A failing step
 * fills why and ends the work without undoing earlier ones.
 */
#include "privatenetwork.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool writeFile(const char *path, const std::string &text)
{
    const int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    // The kernel wants an id map in a single write, so a short write counts as failure.
    const bool written = write(file, text.data(), text.size()) == ssize_t(text.size());
    close(file);
    return written;
}

bool enterNamespaces(std::string *why)
{
    if (unshare(CLONE_NEWNET) == 0)
        return true;
    // Read before unshare: in a new user namespace without a map, both calls would give the
    // overflow id.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        *why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    // Inside, this user is root, which may bring the interface up and listen on port 79.
    if (!writeFile("/proc/self/setgroups", "deny")
        || !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
        || !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        *why = std::string("user namespace mapping: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool enterPrivateNetwork(std::string *why)
{
    if (!enterNamespaces(why))
        return false;
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = probe >= 0 && ioctl(probe, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        // Adds to the flags just read, so the others stay set.
        request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
        up = ioctl(probe, SIOCSIFFLAGS, &request) == 0;
    }
    // Comes before close(), which could overwrite errno.
    if (!up)
        *why = std::string("bringing up lo: ") + std::strerror(errno);
    if (probe >= 0)
        close(probe);
    return up;
}
