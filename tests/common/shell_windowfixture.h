#pragma once

// Header only: the shell tests link the main window, the shared test library does not.

#include "shell/fingerwindow.h"
#include "shell/querysession.h"

#include "client/planwatcher.h"
#include "gui/clipboard.h"
#include "gui/savefiledialog.h"
#include "gui/urlopener.h"
#include "pane/outputpane.h"
#include "platform/settingsstore.h"
#include "printer/printerdevice.h"
#include "server/fingerserver.h"

#include "chosenpath.h"
#include "scriptedmessageboxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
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

// The window's parts, reached by the names it gives them.
inline OutputPane *paneOf(const FingerWindow &window)
{
    return window.findChild<OutputPane *>(QStringLiteral("outputPane"));
}

inline QComboBox *hostBoxOf(const FingerWindow &window)
{
    return window.findChild<QComboBox *>(QStringLiteral("hostCombo"));
}

inline QLineEdit *userBoxOf(const FingerWindow &window)
{
    return window.findChild<QLineEdit *>(QStringLiteral("userEdit"));
}

inline FingerServer *serverOf(const FingerWindow &window)
{
    return window.findChild<FingerServer *>();
}

inline PlanWatcher *watcherOf(const FingerWindow &window)
{
    return window.findChild<PlanWatcher *>();
}

// The finger buttons, clicked.
inline void pressShortFinger(const FingerWindow &window)
{
    window.findChild<QPushButton *>(QStringLiteral("shortButton"))->click();
}

inline void pressLongFinger(const FingerWindow &window)
{
    window.findChild<QPushButton *>(QStringLiteral("longButton"))->click();
}

// As the user sees it: the window is busy exactly while its own pointer is the wait cursor.
inline bool isBusy(const FingerWindow &window)
{
    return window.testAttribute(Qt::WA_SetCursor) && window.cursor().shape() == Qt::WaitCursor;
}

// As a query or a log write marks it.
inline void setBusy(FingerWindow &window, bool busy)
{
    window.querySession().setBusy(busy);
}
