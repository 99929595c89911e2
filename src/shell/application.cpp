#include "application.h"

#include <QApplication>

int runFingerWumble(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Finger Wumble"));
    QApplication::setOrganizationName(QStringLiteral("Finger Wumble"));
    return app.exec();
}
