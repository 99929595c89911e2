#pragma once

#include "export/pdfexport.h"
#include "export/printjob.h"
#include "mail/mailserver.h"
#include "platform/clientsocket.h"
#include "platform/fingerport.h"
#include "platform/localnetwork.h"
#include "platform/porthelper.h"
#include "printer/printerdevice.h"

#include <QDateTime>
#include <QHostAddress>

#include <chrono>
#include <functional>

class Clipboard;
class DesktopNotifier;
class MessageBoxes;
class SaveFileDialog;
class SettingsStore;
class UrlOpener;

// Everything the main window reaches outside itself. The program hands in the real adapters
// and port 79; tests hand in their own, loopback ports and short time-outs.
struct ShellServices
{
    MessageBoxes *messageBoxes = nullptr;
    SettingsStore *settings = nullptr;
    Clipboard *clipboard = nullptr;
    UrlOpener *urlOpener = nullptr;
    DesktopNotifier *notifier = nullptr; // none: no desktop notifications
    SaveFileDialog *saveDialog = nullptr;
    PrinterFactory makePrinter = openDefaultPrinter;
    PdfExport::FileOpener openPdfFile = PdfExport::openFile; // for Export as PDF...
    MailServer mailServer;                                   // the maker's mail server, port 25
    std::function<LocalNetworkDetails()> localNetwork = readLocalNetworkDetails;

    quint16 fingerPort = FingerPort; // the port queries connect to
    QHostAddress listenAddress = QHostAddress::Any;
    quint16 listenPort = FingerPort; // the port the finger server listens on
    // Asked for port 79 when the system refuses it to the program; empty for none.
    QString portHelper = QString::fromStdString(installedPortHelper());
    std::chrono::milliseconds connectTimeout = ClientSocket::DefaultConnectTimeout;
    std::chrono::milliseconds idleTimeout = ClientSocket::DefaultIdleTimeout;
    // The time watched queries are scheduled by, in milliseconds since the epoch.
    std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
};
