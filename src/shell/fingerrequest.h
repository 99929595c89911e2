#pragma once

#include "client/fingerquery.h"

#include <QString>

// A finger query named outside the window: on the command line, in a finger:// link, or handed
// on by a second start of the program.
struct FingerRequest
{
    FingerQuery::Kind kind = FingerQuery::Kind::Short;
    QString host;
    QString user; // as it goes into the username box; a long finger adds its own "/w "
};

// The longest query taken, in bytes of UTF-8: the query line a finger client sends is never
// longer than its QUERY and CR LF (three bytes more for a long finger's "/w "), and a second
// start hands the QUERY on whole, well within what the running copy reads.
constexpr qsizetype LongestQuery = 16 * 1024;

struct ParsedFingerRequest
{
    bool valid = false;
    FingerRequest request;
    QString error; // why the text is no query, when it is not
};

// Reads what a user would give the classic finger client: "host", "@host", "user@host" (the
// host follows the last "@", so "user@host1@host2" asks host2 to forward to host1), or a link
// "finger://host", "finger://host/user", "finger://user@host" with its percent-encoding
// decoded (also "finger:user@host"). A user part that starts with "/W" or "/w" asks for the
// long finger of the user after it. IPv6 addresses go in brackets in links and may go in them
// in the plain form; a link may name port 79 but no other, and has no "?" or "#" part. A host
// cannot begin with "-". A text longer than LongestQuery is
// refused, never cut.
ParsedFingerRequest parseFingerRequest(const QString &text);
