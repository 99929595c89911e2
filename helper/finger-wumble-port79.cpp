// The port helper: the one file of the program that may bind ports below 1024. It opens the
// finger port's listening socket, hands it to the program over the socket pair on its standard
// input, and ends. It takes no arguments, reads no input and looks at no environment, so that
// nothing a caller controls can make it bind another port or address or send anything else.
// It ends with status 0 only when the socket was handed over.

#include "platform/fingerport.h"
#include "platform/listenersetup.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Only a local socket carries a descriptor: on a TCP connection, say, the status would go out and
// the socket would not, and the caller would have nothing.
bool inputCarriesDescriptors()
{
    int domain = 0;
    socklen_t size = sizeof domain;
    return ::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0
           && domain == AF_UNIX;
}

bool sendAnswer(int status, int listener)
{
    iovec part {&status, sizeof status};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (listener >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &listener, sizeof listener);
    }
    ssize_t sent;
    do
        sent = ::sendmsg(STDIN_FILENO, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(sizeof status);
}

} // namespace

int main()
{
    // Whatever else the starting process left open is not ours to hold.
    ::close_range(3, ~0U, 0);
    if (!inputCarriesDescriptors())
        return 1;

    int error = 0;
    const int listener = listenersetup::listenOnAnyAddress(FingerPort, &error);
    const bool handed = sendAnswer(listener >= 0 ? 0 : error, listener);
    return handed && listener >= 0 ? 0 : 1;
}
