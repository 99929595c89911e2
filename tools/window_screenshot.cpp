// Takes the README's screenshot from the program itself: the main window after a finger query
// against a small finger server on loopback. Run by scripts/screenshot.sh under a virtual display.

#include "shell/fingerwindow.h"
#include "shell/querysession.h"

#include "gui/clipboard.h"
#include "gui/messageboxes.h"
#include "gui/savefiledialog.h"
#include "gui/urlopener.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

// Lines end in CR LF, as the finger protocol has them.
static const char answer[] = "Login: wumble                           Name: Wumble the Finger\r\n"
                             "Directory: /home/wumble                 Shell: /bin/bash\r\n"
                             "On since Sun Dec 13 09:12 (UTC) on pts/0 from 192.0.2.10\r\n"
                             "No mail.\r\n"
                             "Plan:\r\n"
                             "Answer every finger that comes my way.\r\n";

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: window-screenshot OUTPUT.png");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    QTcpServer finger;
    finger.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&finger, &QTcpServer::newConnection, [&finger] {
        QTcpSocket *caller = finger.nextPendingConnection();
        QObject::connect(caller, &QTcpSocket::readyRead, caller, [caller] {
            caller->readAll();
            caller->write(answer);
            caller->disconnectFromHost();
        });
    });

    QTemporaryDir dir;
    QtMessageBoxes boxes;
    QSettingsStore settings(dir.filePath(QStringLiteral("settings.conf")));
    SystemClipboard clipboard;
    QtSaveFileDialog saveDialog(boxes);
    DesktopUrlOpener urlOpener;
    // Every service the window reaches, as the program hands them in: the window takes them
    // for granted.
    ShellServices services;
    services.messageBoxes = &boxes;
    services.settings = &settings;
    services.clipboard = &clipboard;
    services.saveDialog = &saveDialog;
    services.urlOpener = &urlOpener;
    services.fingerPort = finger.serverPort();
    services.listenAddress = QHostAddress::LocalHost;
    services.listenPort = 0;

    FingerWindow window(services);
    window.start();
    window.resize(640, 360);
    QObject::connect(&window, &FingerWindow::programEnded, &app, &QApplication::quit);

    // A long finger as a link would hand it on: the boxes show it as if typed.
    QTimer::singleShot(300, &window, [&window] {
        window.querySession().start(FingerQuery::Kind::Long, QStringLiteral("localhost"),
                                    QStringLiteral("wumble"));
    });
    QTimer::singleShot(1500, &window, [&window, output] {
        const bool saved = window.grab().save(output);
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return app.exec();
}
