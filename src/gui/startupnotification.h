#pragma once

#include <QByteArray>

// The X11 end of a launcher's startup notification. A launcher that starts a program whose
// desktop entry asks for it (StartupNotify=true) shows a busy pointer until the program shows a
// window, which Qt tells the launcher itself. A start that hands its query to the running window
// and ends shows none: it ends its startup sequence here, so the pointer does not stay busy until
// the launcher gives up.

// Sends the message that ends the startup sequence `startupId` (DESKTOP_STARTUP_ID) to the
// desktop, on the program's X11 connection, and waits until the X server has it. Does nothing
// without an id or off X11.
void endStartupSequence(const QByteArray &startupId);

// The message that ends a startup sequence, as the startup-notification protocol spells it: the
// id quoted where it holds a space, a quote or a backslash.
QByteArray startupRemoveMessage(const QByteArray &startupId);
