#pragma once

#include "fingerrequest.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the program was asked on its command line: finger-wumble [--help] [--version] [QUERY].
struct CommandLine
{
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Run;
    QString query;                        // the QUERY as given, empty when there was none
    std::optional<FingerRequest> request; // what QUERY asks for
    QString output;                       // help or version text, or why the line is refused
};

// Reads the arguments left over once QApplication has taken its own (the first is the program).
CommandLine readCommandLine(const QStringList &arguments);

// The exit status for a command line the program refuses, as command-line tools use it.
constexpr int UsageErrorStatus = 2;
