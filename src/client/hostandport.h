#pragma once

#include "platform/fingerport.h"

#include <QString>

// A host as the user writes it, split from the port it may end in.
struct HostAndPort
{
    QString host;           // what to look up: an IPv6 address comes without its brackets
    quint16 port = 0;       // the port named, else the default port
    bool portNamed = false; // the text named a port, ":79" too
    QString error;          // why the text names no port that can be used; empty when it can

    bool isValid() const { return error.isEmpty(); }
};

// Splits "host:port" and "[IPv6]:port" into host and port. A text with more than one ":" and
// no brackets is an IPv6 address without a port; one without ":" names no port either, and both
// take defaultPort, as does "[IPv6]" alone. A port is ASCII digits (leading zeros allowed) worth
// 1 to 65535 with nothing after them: a ":" with no port after it, a port out of range and
// text after the port are errors, whose message names the text. Only the port is judged: the
// host comes back as written (brackets around anything but an IPv6 address stay, and so does
// text after the "]" that is no port, so that a lookup fails on it as typed), and an empty one
// is left to the caller.
HostAndPort splitHostAndPort(const QString &text, quint16 defaultPort = FingerPort);
