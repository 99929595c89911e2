#include "application.h"

#include "fingerwumbleversion.h"

#include "aboutbox.h"
#include "fingerwindow.h"
#include "launchtokens.h"
#include "queryrequests.h"
#include "singleinstance.h"
#include "translators.h"

#include "client/commandline.h"
#include "client/visibletext.h"

#include "gui/clipboard.h"
#include "gui/desktopnotifier.h"
#include "gui/messageboxes.h"
#include "gui/savefiledialog.h"
#include "gui/startupnotification.h"
#include "gui/urlopener.h"
#include "gui/windowactivation.h"
#include "platform/descriptorlimit.h"
#include "platform/settingsstore.h"
#include "platform/terminationsignals.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace {

// A message on standard error, one line with its controls in caret notation: it may hold a path
// or a reason from outside the program.
void complain(const QString &message)
{
    std::fprintf(stderr, "finger-wumble: %s\n", qPrintable(visibleLine(message)));
}

void nameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Finger Wumble"));
    QCoreApplication::setOrganizationName(QStringLiteral("Finger Wumble"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FINGER_WUMBLE_VERSION));
}

// Prints the help, the version or why the line is refused; nothing when the program is to run.
std::optional<int> answerOnTheTerminal(const CommandLine &command)
{
    switch (command.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        std::fputs(qPrintable(command.output), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fputs(qPrintable(command.output), stderr);
        return UsageErrorStatus;
    case CommandLine::Action::Run:
        break;
    }
    return std::nullopt;
}

// The help, the version and a refused query need no display, so they are answered before the
// window system is touched: `finger-wumble --help` then works over ssh and in scripts too. A
// line with an option of Qt's own (-platform, -style, ...) is left to the parse that follows
// QApplication, which takes those options first. The answers come in the user's language.
std::optional<int> answerWithoutDisplay(int argc, char *argv[], Translators &translators)
{
    const QCoreApplication core(argc, argv);
    nameTheApplication();
    translators.install();
    const QStringList arguments = QCoreApplication::arguments();
    const QStringList ours = {QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("-v"),
                              QStringLiteral("--version"), QStringLiteral("--")};
    for (const QString &argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1Char('-')) && !ours.contains(argument))
            return std::nullopt;
    }
    return answerOnTheTerminal(readCommandLine(arguments));
}

} // namespace

int runFingerWumble(int argc, char *argv[], const LaunchTokens &launch)
{
    Translators translators;
    if (const std::optional<int> status = answerWithoutDisplay(argc, argv, translators))
        return *status;

    QApplication app(argc, argv);
    // Qt's X11 plugin has taken the startup id for the first window it shows; elsewhere nothing
    // takes it, and no program started from here should inherit it.
    qunsetenv("DESKTOP_STARTUP_ID");
    nameTheApplication();
    translators.install();
    QApplication::setWindowIcon(fingerWumbleIcon());
    QApplication::setDesktopFileName(QStringLiteral("finger-wumble"));
    // A start that shows no window ends its launcher's startup notification itself.
    const auto endWithoutWindow = [&launch](int status) {
        endStartupSequence(launch.startupId);
        return status;
    };

    // QApplication has taken its own options (-platform, -style, ...); the rest is ours.
    const CommandLine command = readCommandLine(QApplication::arguments());
    if (const std::optional<int> status = answerOnTheTerminal(command))
        return endWithoutWindow(*status);

    SingleInstance instance(SingleInstance::defaultFolder());
    instance.setActivationToken(launch.forActivation());
    switch (instance.start(command.query)) {
    case SingleInstance::Outcome::HandedOver:
        return endWithoutWindow(0);
    case SingleInstance::Outcome::NoAnswer:
        complain(instance.errorString());
        return endWithoutWindow(1);
    case SingleInstance::Outcome::NoSafeFolder:
        complain(QCoreApplication::translate("Application",
                                             "cannot check for a running copy, so not starting: "
                                             "%1 (set XDG_RUNTIME_DIR to a folder of yours with "
                                             "mode 0700)")
                     .arg(instance.errorString()));
        return endWithoutWindow(1);
    case SingleInstance::Outcome::Refused:
        // This start took the query, so the running copy's refusal is no usage error: its
        // queue is full, or it is a copy of another version that reads queries otherwise.
        complain(QCoreApplication::translate("Application",
                                             "the running Finger Wumble refused the query: %1")
                     .arg(instance.errorString()));
        return endWithoutWindow(1);
    case SingleInstance::Outcome::Alone:
        complain(QCoreApplication::translate("Application", "%1; not checking for a running copy")
                     .arg(instance.errorString()));
        break;
    case SingleInstance::Outcome::Serving:
        break;
    }

    // The server accepts its callers at once, and so may hold many connections.
    descriptorlimit::raiseToHardLimit();

    QtMessageBoxes messageBoxes;
    QSettingsStore settings;
    SystemClipboard clipboard;
    QtSaveFileDialog saveDialog(messageBoxes);
    DesktopUrlOpener urlOpener;
    DBusNotifier notifier;

    ShellServices services;
    services.messageBoxes = &messageBoxes;
    services.settings = &settings;
    services.clipboard = &clipboard;
    services.saveDialog = &saveDialog;
    services.urlOpener = &urlOpener;
    services.notifier = &notifier;

    FingerWindow window(services);
    QObject::connect(&window, &FingerWindow::programEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    TerminationSignals termination;
    endOnTerminationSignals(termination, window, &QCoreApplication::exit);
    QueryRequests requests(window, messageBoxes);
    instance.setQueryTaker([&requests](const QString &query, const QByteArray &token) {
        return requests.takeHandedQuery(query, token);
    });
    QObject::connect(&instance, &SingleInstance::activationTokenHandedOver, &requests,
                     [&requests](const QByteArray &token) { requests.present(token); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopServing);
    window.start();
    // With the token this start's launcher gave it: the startup id too, where a launcher put the
    // Wayland token there alone, which Qt would not read.
    activateWhenShown(&window, launch.forActivation());
    if (command.request)
        requests.run(*command.request);
    return app.exec();
}

void endOnTerminationSignals(TerminationSignals &termination, FingerWindow &window,
                             std::function<void(int)> leave)
{
    QObject::connect(
        &termination, &TerminationSignals::terminationRequested, &window,
        [&window, leave = std::move(leave)] { leave(window.storeSettingsUnattended() ? 0 : 1); });
}
