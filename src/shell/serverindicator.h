#pragma once

#include <QLabel>

class FingerServer;

// Whether the finger server serves, always in view at the right of the status bar: "Serving on
// port 79" or "Not serving on port 79", with the reason in the pane's own words and what the
// user can do in its tool tip and accessible description. It keeps one width, that of the
// wider text in the language shown, so that neither text is ever cut and the status line
// beside it gives way instead. Its accessible name stays its text, so that a screen reader
// hears when it changes.
class ServerIndicator : public QLabel
{
    Q_OBJECT

public:
    ServerIndicator(const FingerServer &server, quint16 port, QWidget *parent = nullptr);

    // Reads the server's state again; it also follows the server by itself.
    void showServerState();

private:
    QString reasonText() const;

    const FingerServer &server;
    quint16 port;
};
