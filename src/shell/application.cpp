#include "application.h"

#include "aboutbox.h"
#include "fingerwindow.h"
#include "terminationsignals.h"

#include "platform/clipboard.h"
#include "platform/messageboxes.h"
#include "platform/savefiledialog.h"
#include "platform/settingsstore.h"
#include "platform/urlopener.h"

#include <QApplication>

int runFingerWumble(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Finger Wumble"));
    QApplication::setOrganizationName(QStringLiteral("Finger Wumble"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setWindowIcon(fingerWumbleIcon());
    QApplication::setDesktopFileName(QStringLiteral("finger-wumble"));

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
    window.start();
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
