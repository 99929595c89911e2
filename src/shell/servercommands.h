#pragma once

#include <QObject>
#include <QPointer>

class CallersWindow;
class CallerTable;
class FingerServer;
class NotificationThrottle;
class OutputPane;
class QWidget;
struct FingerValues;
struct ShellServices;

// The finger server's side of the window: the server itself, serving the reply built from the
// profile; each caller and each round of connections closed for others logged in the pane, and
// a port another program held said there when it comes free; every caller a row of
// File > Callers..., and told on the desktop while Setup > Notify When Fingered is on;
// Setup > Server..., whose profile the server serves once the dialog is accepted.
class ServerCommands : public QObject
{
    Q_OBJECT

public:
    ServerCommands(const ShellServices &services, FingerValues &values, OutputPane &pane,
                   NotificationThrottle &notifications, QWidget &window);

    FingerServer &server() const { return *fingerServer; }
    // Builds the reply and starts listening; the pane says whether the server could.
    void startServing();
    void openServerSetup();
    // It does not hold up the window: the pane and the server go on while it is open.
    void openCallersWindow();
    void setNotifyWhenFingered(bool notify) { notifyWhenFingered = notify; }

private:
    FingerServer *fingerServer = nullptr;
    CallerTable *callerTable = nullptr; // who fingered the user since the start
    QPointer<CallersWindow> callersWindow;
    bool notifyWhenFingered = false;

    const ShellServices &services;
    FingerValues &values;
    OutputPane &pane;
    NotificationThrottle &notifications;
    QWidget &window;
};
