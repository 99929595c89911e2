/*
 * Turns the argument list into a CommandLine and leaves printing and exiting to the caller: help,
 * version and refusals come back as an action with its output text. The checks run in a fixed
 * order, parse errors first, then help, version, the number of queries and the query itself, and
 * the first that applies decides the result.
 */
#include "commandline.h"

#include "client/visibletext.h"

#include <QCommandLineParser>
#include <QCoreApplication>

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Translated as the function runs, so a translator has to be installed before the call to have
    // an effect.
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Finger users on other hosts, and answer on port 79 when you are fingered.\n"
                       "A second start hands its QUERY to the window that already runs."));
    // Not addHelpOption(): it also offers --help-all, which only QCommandLineParser::process()
    // answers, and that ends the process. The text is Qt's own, so Qt's catalogue translates it.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCommandLineParser::tr("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("QUERY"),
        QCoreApplication::translate(
            "CommandLine", "What to finger: host, @host, user@host, or a link finger://host, "
                           "finger://host/user or finger://user@host. A user that starts with /W "
                           "runs the long finger.")
            + QLatin1Char(' ')
            + QCoreApplication::translate(
                "CommandLine", "A host may end in :port ([IPv6]:port); a port other than 79 "
                               "is asked about first."),
        QStringLiteral("[QUERY]"));

    CommandLine command;
    // An empty list has no program name, hence the fallback.
    const QString program = arguments.value(0, QStringLiteral("finger-wumble"));
    // What the line held goes back to the terminal in the pane's caret notation: escape sequences
    // in a QUERY must not retitle the terminal or clear it.
    const auto refuse = [&](const QString &why) {
        // Fills the captured command and returns a copy, so a caller can refuse in one return
        // statement.
        command.action = CommandLine::Action::Refuse;
        // The last part of the path: "/usr/bin/abc" gives "abc".
        const QString name = visibleLine(program.section(QLatin1Char('/'), -1));
        command.output =
            QStringLiteral("%1: %2\n").arg(name, visibleLine(why))
            + QCoreApplication::translate("CommandLine", "Try '%1 --help' for more information.")
                  .arg(name)
            + QLatin1Char('\n');
        return command;
    };
    // Unlike process(), parse() only reports failure, for instance on an unknown option.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Tested before the queries are looked at, so "--help a b" shows the help instead of an error
    // about two queries. Help also wins over version when both are given.
    if (parser.isSet(help)) {
        command.action = CommandLine::Action::ShowHelp;
        command.output = parser.helpText();
        return command;
    }
    if (parser.isSet(version)) {
        command.action = CommandLine::Action::ShowVersion;
        command.output = QCoreApplication::applicationName() + QLatin1Char(' ')
                         + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return command;
    }

    const QStringList queries = parser.positionalArguments();
    if (queries.size() > 1)
        return refuse(QCoreApplication::translate("CommandLine", "one QUERY at most, %1 given")
                          .arg(queries.size()));
    // Without a query the command keeps its default action and an empty request.
    if (queries.isEmpty())
        return command;
    const ParsedFingerRequest parsed = parseFingerRequest(queries.first());
    if (!parsed.isValid())
        return refuse(parsed.error);
    // Set only once the query has parsed, so a refused command carries neither query nor request.
    command.query = queries.first();
    command.request = parsed.request;
    return command;
}
