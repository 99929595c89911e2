#pragma once

#include <QByteArray>

// What a launcher hands the program it starts so that the window the program shows may take the
// focus from the window the user was in: a Wayland activation token in XDG_ACTIVATION_TOKEN, and
// an X11 startup id in DESKTOP_STARTUP_ID. Launchers built on GLib before 2.76 put the Wayland
// token in DESKTOP_STARTUP_ID as well, and only there.
struct LaunchTokens
{
    static constexpr qsizetype LongestToken = 256;

    QByteArray activationToken; // XDG_ACTIVATION_TOKEN, when usable
    QByteArray startupId;       // DESKTOP_STARTUP_ID, when usable

    // Reads both, first thing: Qt's X11 plugin takes DESKTOP_STARTUP_ID out of the environment
    // when it connects. XDG_ACTIVATION_TOKEN is taken out at once, so that it is used where the
    // program means it to be (on its own window, or handed to the copy that runs already) and
    // nowhere else: not on a later activation, not by a program this one starts.
    static LaunchTokens takeFromEnvironment();

    // The token a Wayland window is activated with: the activation token, else the startup id;
    // empty when there is neither.
    QByteArray forActivation() const;
};

// A token as the program hands it on and uses it: 1 to 256 bytes of printable ASCII. Anything
// else is dropped: it would be no token a launcher makes, and it ends up in a protocol message.
bool isUsableToken(const QByteArray &token);
