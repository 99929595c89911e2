#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Seam for the desktop's notifications, so that tests see what would pop up. Showing one
// takes its time and may fail after the call has returned (no notification service): that is
// reported through the failure handler, so that the window can say it.
class DesktopNotifier
{
public:
    using FailureHandler = std::function<void(const QString &reason)>;

    virtual ~DesktopNotifier() = default;
    // Shows a notification with a title and a plain text; returns at once.
    virtual void notify(const QString &title, const QString &text) = 0;

    // Called, later, when notifications cannot be shown.
    void setFailureHandler(FailureHandler handler) { failed = std::move(handler); }

protected:
    void reportFailure(const QString &reason) const
    {
        if (failed)
            failed(reason);
    }

private:
    FailureHandler failed;
};

// The desktop's notification service on the session bus (org.freedesktop.Notifications). The
// call does not wait for the service's answer; a desktop without the service (or without a
// session bus) is noted once on standard error and to the failure handler, and the program
// goes on without it.
class DBusNotifier final : public QObject, public DesktopNotifier
{
    Q_OBJECT

public:
    using QObject::QObject;
    void notify(const QString &title, const QString &text) override;

private:
    bool failureNoted = false;
};
