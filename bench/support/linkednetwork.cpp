/*
 * Builds the link in three stages. A short-lived thread makes the new namespace and opens a
 * listener and a descriptor of the namespace in it; the calling thread then has ip create the veth
 * pair and set up this end; a second thread enters the namespace and sets up the other end. This
 * works because descriptors belong to the whole process and outlive the thread that opened them. A
 * failure at any stage closes them and gives -1.
 */
#include "linkednetwork.h"

#include "loopbackaddress.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

namespace {

// Runs ip with these arguments in the calling thread's network namespace; true when it ran
// well. Spawned, not forked, as the benchmarks start their other programs.
bool ip(std::initializer_list<const char *> arguments, std::string *why)
{
    std::vector<std::string> words {"ip"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    // These pointers lead into words, which must not change from here until the spawn.
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ) != 0) {
        *why = "ip (iproute2) could not run";
        return false;
    }
    int status = 0;
    // Waiting does more than collect the status: the next command needs what this one has set up.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string &word : words)
            line += (line.empty() ? "" : " ") + word;
        *why = "\"" + line + "\" failed";
        return false;
    }
    return true;
}

// Network namespaces belong to threads: each step in the other one runs on a thread of its own
// that enters it, so this thread never leaves its own.
template<typename Step>
void inThread(Step step)
{
    // The join keeps the caller's captured variables alive for the step, and its results are
    // complete when this returns.
    std::thread(step).join();
}

} // namespace

int listenInLinkedNamespace(int port, std::string *why)
{
    int theirs = -1;
    int listener = -1;
    inThread([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            *why = std::string("unshare: ") + std::strerror(errno);
            return;
        }
        // /proc/self would name the main thread's namespace, not the one just made.
        theirs = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopbackAddress(std::uint16_t(port));
        // The peer address does not exist yet, so binding to it would fail, and a loopback address
        // could not be reached over the link.
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (theirs < 0 || listener < 0
            || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener, 16) != 0) {
            *why = std::string("listening in the linked namespace: ") + std::strerror(errno);
            if (listener >= 0)
                close(listener);
            listener = -1;
        }
    });
    if (listener < 0) {
        if (theirs >= 0)
            close(theirs);
        return -1;
    }

    // ip is another process and does not inherit theirs, so it gets a path through this one, such
    // as /proc/4321/fd/7; theirs must stay open until ip has used it.
    const std::string theirPath =
        "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(theirs);
    const std::string ours = std::string(LinkedOurAddress) + "/24";
    const std::string peer = std::string(LinkedPeerAddress) + "/24";
    // The first failure stops the chain, so why keeps its reason. With /24 on both ends, each side
    // reaches the other directly, without a route of its own.
    bool linked = ip({"link", "add", "fwbench0", "type", "veth", "peer", "name", "fwbench1",
                      "netns", theirPath.c_str()},
                     why)
                  && ip({"address", "add", ours.c_str(), "dev", "fwbench0"}, why)
                  && ip({"link", "set", "fwbench0", "up"}, why);
    if (linked) {
        inThread([&] {
            if (setns(theirs, CLONE_NEWNET) != 0) {
                *why = std::string("setns: ") + std::strerror(errno);
                linked = false;
                return;
            }
            linked = ip({"address", "add", peer.c_str(), "dev", "fwbench1"}, why)
                     && ip({"link", "set", "fwbench1", "up"}, why);
        });
    }
    close(theirs); // the socket keeps the namespace
    if (!linked) {
        close(listener);
        return -1;
    }
    return listener;
}
