#pragma once

#include "client/fingerquery.h"
#include "client/hostandport.h"

#include <QString>

// A finger query named outside the window: on the command line, in a finger:// link, or handed
// on by a second start of the program.
struct FingerRequest
{
    FingerQuery::Kind kind = FingerQuery::Kind::Short;
    QString host; // as it goes into the host box, with the port when one other than 79 is named
    QString user; // as it goes into the username box; a long finger adds its own "/w "
    quint16 port = FingerPort; // the port the host names; 79 when it names none
};

// The longest query taken, in bytes of UTF-8: the query line a finger client sends is never
// longer than its QUERY and CR LF (three bytes more for a long finger's "/w "), and a second
// start hands the QUERY on whole, well within what the running copy reads.
constexpr qsizetype LongestQuery = 16 * 1024;

struct ParsedFingerRequest
{
    FingerRequest request;
    QString error; // why the text is no query; empty when it is one

    bool isValid() const { return error.isEmpty(); }
};

// Reads what a user would give the classic finger client: "host", "@host", "user@host" (the
// host follows the last "@", so "user@host1@host2" asks host2 to forward to host1), or a link
// "finger://host", "finger://host/user", "finger://user@host" with its percent-encoding
// decoded (also "finger:user@host"). A user part that starts with "/W" or "/w" asks for the
// long finger of the user after it. IPv6 addresses go in brackets in links and may go in them
// in the plain form; a link has no "?" or "#" part. A host cannot begin with "-". A text longer
// than LongestQuery is refused, never cut.
//
// The host may end in a port, "host:port" or "[IPv6]:port" (finger://host:port/user in a link),
// as splitHostAndPort() reads it; a plain host with more than one ":" is an IPv6 address without
// one. A host that names a port other than 79 goes into the host box as written, with its
// port, and the port is in `port`; the caller asks the user before it connects there.
ParsedFingerRequest parseFingerRequest(const QString &text);
