#include "application.h"

#include "aboutbox.h"
#include "commandline.h"
#include "fingerwindow.h"
#include "queryrequests.h"
#include "singleinstance.h"
#include "terminationsignals.h"

#include "platform/clipboard.h"
#include "platform/messageboxes.h"
#include "platform/savefiledialog.h"
#include "platform/settingsstore.h"
#include "platform/urlopener.h"

#include <QApplication>

#include <cstdio>

int runFingerWumble(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Finger Wumble"));
    QApplication::setOrganizationName(QStringLiteral("Finger Wumble"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setWindowIcon(fingerWumbleIcon());
    QApplication::setDesktopFileName(QStringLiteral("finger-wumble"));

    // QApplication has taken its own options (-platform, -style, ...); the rest is ours.
    const CommandLine command = readCommandLine(QApplication::arguments());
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

    SingleInstance instance(SingleInstance::defaultFolder());
    switch (instance.start(command.query)) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::NoAnswer:
        std::fprintf(stderr, "finger-wumble: %s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Outcome::Alone:
        std::fprintf(stderr, "finger-wumble: %s; not checking for a running copy\n",
                     qPrintable(instance.errorString()));
        break;
    case SingleInstance::Outcome::Serving:
        break;
    }

    QtMessageBoxes messageBoxes;
    QSettingsStore settings;
    SystemClipboard clipboard;
    QtSaveFileDialog saveDialog(messageBoxes);
    DesktopUrlOpener urlOpener;

    ShellServices services;
    services.messageBoxes = &messageBoxes;
    services.settings = &settings;
    services.clipboard = &clipboard;
    services.saveDialog = &saveDialog;
    services.urlOpener = &urlOpener;

    FingerWindow window(services);
    QObject::connect(&window, &FingerWindow::programEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    TerminationSignals termination;
    endOnTerminationSignals(termination, window, &QCoreApplication::exit);
    QueryRequests requests(window);
    QObject::connect(&instance, &SingleInstance::queryHandedOver, &requests,
                     &QueryRequests::takeHandedQuery);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance,
                     &SingleInstance::stopServing);
    window.start();
    if (command.request)
        requests.run(*command.request);
    return app.exec();
}

void endOnTerminationSignals(TerminationSignals &termination, FingerWindow &window,
                             std::function<void(int)> leave)
{
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                     [&window, leave = std::move(leave)] {
                         leave(window.storeSettingsUnattended() ? 0 : 1);
                     });
}
