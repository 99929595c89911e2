#pragma once

// Header only: the shell tests link the main window, the shared test library does not.

#include "shell/fingerwindow.h"

#include "gui/clipboard.h"
#include "gui/savefiledialog.h"
#include "gui/urlopener.h"
#include "platform/settingsstore.h"
#include "printer/printerdevice.h"

#include "chosenpath.h"
#include "scriptedmessageboxes.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

struct RecordedUrls final : UrlOpener
{
    void openUrl(const QUrl &url) override { opened << url.toString(); }
    // As the desktop's opener reports an address it could not open, some time after the call.
    void failToOpen(const QUrl &url) { reportFailure(url); }
    QStringList opened;
};

// A window on test seams: scripted message boxes, a settings file of its own, loopback ports.
struct WindowFixture
{
    explicit WindowFixture(LocalNetworkDetails local = {QStringLiteral("192.0.2.7"),
                                                        QStringLiteral("testhost"),
                                                        QStringLiteral("Qt sockets"), 1024})
        : settings(dir.filePath(QStringLiteral("settings.conf")))
    {
        services.messageBoxes = &boxes;
        services.settings = &settings;
        services.clipboard = &clipboard;
        services.saveDialog = &saveDialog;
        services.urlOpener = &urls;
        services.makePrinter = [this] {
            return openPdfPrinter(dir.filePath(QStringLiteral("printed.pdf")));
        };
        services.localNetwork = [local] { return local; };
        services.listenAddress = QHostAddress::LocalHost;
        services.listenPort = 0;
        services.connectTimeout = std::chrono::seconds(2);
        services.idleTimeout = std::chrono::seconds(2);
    }

    FingerWindow &window()
    {
        if (!created) {
            created = std::make_unique<FingerWindow>(services);
            created->start();
        }
        return *created;
    }

    QTemporaryDir dir;
    ScriptedMessageBoxes boxes;
    QSettingsStore settings;
    SystemClipboard clipboard;
    ChosenPath saveDialog;
    RecordedUrls urls;
    ShellServices services;
    std::unique_ptr<FingerWindow> created;
};
