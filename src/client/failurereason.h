#pragma once

#include "platform/socketerrors.h"

#include <QString>

// The line the pane shows when a query fails, naming the system's reason from a fixed table.
// It stands in brackets, on a line of its own, and like every pane text it is never
// translated: it is part of the log.
QString failureReasonLine(SocketError error);
