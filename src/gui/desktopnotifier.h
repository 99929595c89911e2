#pragma once

#include <QObject>
#include <QString>

// Seam for the desktop's notifications, so that tests see what would pop up.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;
    // Shows a notification with a title and a plain text; returns at once.
    virtual void notify(const QString &title, const QString &text) = 0;
};

// The desktop's notification service on the session bus (org.freedesktop.Notifications). The
// call does not wait for the service's answer; a desktop without the service (or without a
// session bus) is noted once on standard error, and the program goes on without it.
class DBusNotifier final : public QObject, public DesktopNotifier
{
    Q_OBJECT

public:
    using QObject::QObject;
    void notify(const QString &title, const QString &text) override;

private:
    bool failureNoted = false;
};
