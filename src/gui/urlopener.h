#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QUrl;

// Seam for handing an address to the desktop, which opens it in the program the user chose
// for its scheme (a browser, a mail program). Opening takes its time and may fail after the
// call has returned (no browser installed, say): that is reported through the failure handler,
// so that no link ever fails silently.
class UrlOpener
{
public:
    using FailureHandler = std::function<void(const QUrl &url)>;

    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl &url) = 0;

    // Called, later, for an address that nothing could open.
    void setFailureHandler(FailureHandler handler) { failureHandler = std::move(handler); }

protected:
    void reportFailure(const QUrl &url) const
    {
        if (failureHandler)
            failureHandler(url);
    }

private:
    FailureHandler failureHandler;
};

// The real thing: the desktop's opener (xdg-open, found on PATH as the desktop would) run as a
// process of its own whose exit status is watched without waiting for it. Desktop services
// cannot serve here: they report success as soon as the opener has started.
class DesktopUrlOpener final : public UrlOpener
{
public:
    explicit DesktopUrlOpener(QString opener = QStringLiteral("xdg-open"));
    ~DesktopUrlOpener() override;

    void openUrl(const QUrl &url) override;

private:
    QString program; // the opener
    QObject openers; // the openers still at work
};
