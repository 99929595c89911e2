/*
 * Gets a listening TCP socket from a separate helper process over a Unix socket pair.
 * askPortHelper() spawns the helper with one end of the pair as its standard input, closes that
 * end here, lets readAnswer() wait for one message on the other, then reaps the child. Closing it
 * matters: a helper that ends without a word then shows as end of stream at once, not after the
 * whole timeout. With the Listening outcome the descriptor passes to the caller, who has to close
 * it; every other outcome leaves it at -1.
 */
#include "porthelper.h"

#include "listenersetup.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef FW_PORT_HELPER
#error "FW_PORT_HELPER names the installed port helper; the build defines it"
#endif

namespace {

// The helper's one message: an int status (0, or the errno of its failure), with the listening
// descriptor attached when the status is 0.
PortHelperAnswer readAnswer(int channel, int timeoutMs)
{
    PortHelperAnswer answer;
    pollfd waiting {channel, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&waiting, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // Zero is the timeout, a negative value a failed poll. Both keep the default outcome NoAnswer,
    // which makes askPortHelper() kill the child.
    if (ready <= 0)
        return answer;

    int status = -1;
    iovec part {&status, sizeof status};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_CMSG_CLOEXEC marks the received descriptor close-on-exec as it arrives, so no program
    // started at that moment by another thread can inherit it.
    ssize_t count;
    do
        count = ::recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    while (count < 0 && errno == EINTR);

    int descriptor = -1;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS
            && header->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&descriptor, CMSG_DATA(header), sizeof descriptor);
    }
    // End of stream gives a count of 0 and ends here as well. A descriptor that came with a
    // malformed message already belongs to this process, so it is closed or it would leak.
    if (count != ssize_t(sizeof status) || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        if (descriptor >= 0)
            ::close(descriptor);
        return answer;
    }
    // A status of 13 (EACCES), for example, becomes CouldNotBind with error 13, and
    // portHelperFailureText() later puts it into words.
    if (status != 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        answer.outcome = PortHelperAnswer::Outcome::CouldNotBind;
        answer.error = status;
        return answer;
    }
    if (descriptor < 0)
        return answer;

    // Trust the descriptor only as what it claims to be: a listening TCP socket.
    int listening = 0;
    int type = 0;
    socklen_t size = sizeof listening;
    const bool accepts =
        ::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening;
    // getsockopt overwrites size with the length it returned, so it is set again before the next
    // call.
    size = sizeof type;
    const bool stream =
        ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
    if (!accepts || !stream) {
        ::close(descriptor);
        return answer;
    }
    answer.outcome = PortHelperAnswer::Outcome::Listening;
    answer.descriptor = descriptor;
    return answer;
}

std::string systemText(int error)
{
    // The system's own wording in English, whatever the locale: this goes into the pane.
    const char *text = ::strerrordesc_np(error);
    return text ? text : "Unknown error";
}

// Collects the child so that no zombie is left. Without an answer it is killed first, because
// waitpid has no time limit and would block on a helper that hangs.
void reap(pid_t child, bool answered)
{
    if (!answered)
        ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
}

} // namespace

PortHelperAnswer askPortHelper(const std::string &path, std::chrono::milliseconds timeout)
{
    PortHelperAnswer answer;
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
        answer.outcome = PortHelperAnswer::Outcome::CouldNotRun;
        answer.error = errno;
        return answer;
    }

    // The helper's standard input is its end of the channel; the dup clears close-on-exec
    // there alone, and the helper closes whatever else it inherits.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
    char *const arguments[] = {const_cast<char *>(path.c_str()), nullptr};
    char *const environment[] = {nullptr};
    pid_t child = -1;
    const int spawned =
        ::posix_spawn(&child, path.c_str(), &actions, nullptr, arguments, environment);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);

    if (spawned != 0) {
        ::close(channel[0]);
        // posix_spawn returns the error number itself, so the outcome is chosen from that value
        // and not from errno.
        answer.outcome = spawned == ENOENT ? PortHelperAnswer::Outcome::Missing
                                           : PortHelperAnswer::Outcome::CouldNotRun;
        answer.error = spawned;
        return answer;
    }
    answer = readAnswer(channel[0], int(timeout.count()));
    ::close(channel[0]);
    reap(child, answer.outcome != PortHelperAnswer::Outcome::NoAnswer);
    return answer;
}

std::string installedPortHelper()
{
    return FW_PORT_HELPER;
}

std::string portHelperFailureText(const std::string &ownFailure, const std::string &path,
                                  const PortHelperAnswer &answer)
{
    using Outcome = PortHelperAnswer::Outcome;
    switch (answer.outcome) {
    case Outcome::Missing:
        return ownFailure + ", and the port helper " + path + " is not installed";
    case Outcome::CouldNotRun:
        return ownFailure + ", and the port helper " + path
               + " could not run: " + systemText(answer.error);
    case Outcome::CouldNotBind:
        return ownFailure + ", and the port helper could not listen either: "
               + listenersetup::failureText(answer.error);
    case Outcome::NoAnswer:
    case Outcome::Listening:
        break;
    }
    // Reached for NoAnswer, which carries no error number to explain.
    return ownFailure + ", and the port helper " + path + " gave no listening socket";
}
