#pragma once

#include <chrono>
#include <string>

// The privileged port helper: a small program, the only file that carries the capability to
// bind ports below 1024, that opens the finger port's listening socket and hands it over. The
// program runs it from the path fixed when it was built, never through PATH or the
// environment, and hands it no arguments, no environment and no input.
struct PortHelperAnswer
{
    enum class Outcome {
        Listening,    // descriptor holds the listening socket
        Missing,      // no helper at that path
        CouldNotRun,  // the system would not run it; error says why
        CouldNotBind, // it ran, and the system refused it the port too; error says why
        NoAnswer,     // it ended, or stayed silent, without a listening socket
    };
    Outcome outcome = Outcome::NoAnswer;
    int descriptor = -1;
    int error = 0;
};

// Runs the helper at path and waits at most `timeout` for its socket. The helper is a local
// program that binds and exits at once; the wait only bounds a helper that hangs.
PortHelperAnswer askPortHelper(const std::string &path, std::chrono::milliseconds timeout);

// Where the package installs the helper; fixed when the program is built.
std::string installedPortHelper();

// The pane's words for an answer without a socket, after the program's own failure.
std::string portHelperFailureText(const std::string &ownFailure, const std::string &path,
                                  const PortHelperAnswer &answer);
