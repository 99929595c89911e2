#pragma once

#include <QStringList>

struct LocalNetworkDetails;

// The lines the pane opens with, before the server's: the local network as the system tells
// it, an empty line and "Finger Client Ready!". What the pane shows is the log, saved, printed
// and copied as it stands: its lines are the same in every language, so they are not
// translated.
QStringList clientStartLines(const LocalNetworkDetails &local);
