// The host box, the command line and finger:// links read a port after the host, and a web page
// can hand the program such a link: never a crash, a port that is always 1 to 65535 and written
// as digits in the text, a refusal that names the text, and a query from a link or a command
// line that is asked about for exactly the port the host box then connects to.

#include "fuzzinput.h"

#include "client/fingerrequest.h"
#include "client/hostandport.h"

namespace {

bool isAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// What the split says of the text holds in the text itself.
void checkSplit(const QString &text, quint16 defaultPort)
{
    const HostAndPort split = splitHostAndPort(text, defaultPort);
    if (!split.isValid()) {
        FUZZ_CHECK(split.error.contains(text), describe(text) + ": " + describe(split.error));
        return;
    }
    FUZZ_CHECK(split.port != 0 || defaultPort == 0, describe(text));
    if (!split.portNamed) {
        FUZZ_CHECK(split.port == defaultPort, describe(text));
        // Only the brackets around an IPv6 address go.
        FUZZ_CHECK(split.host == text || QLatin1Char('[') + split.host + QLatin1Char(']') == text,
                   describe(text) + " host " + describe(split.host));
        return;
    }
    const qsizetype colon = text.lastIndexOf(u':');
    const QString portText = text.mid(colon + 1);
    FUZZ_CHECK(isAsciiDigits(portText), describe(text));
    FUZZ_CHECK(portText.toULongLong() == split.port || portText.size() > 18, describe(text));
    const QString before = text.left(colon);
    FUZZ_CHECK(before == split.host || before == QLatin1Char('[') + split.host + QLatin1Char(']'),
               describe(text) + " host " + describe(split.host));
    // A host without brackets holds no ":" of its own: it would read as an IPv6 address.
    FUZZ_CHECK(before.startsWith(u'[') || !split.host.contains(u':'), describe(text));
}

// The port a query is asked about is the port the host box connects to once it is agreed to.
void checkRequest(const QString &query)
{
    const ParsedFingerRequest parsed = parseFingerRequest(query);
    if (!parsed.isValid())
        return;
    // As the window reads the host box it fills in, for a query of this kind.
    const HostAndPort target =
        FingerQuery::target(parsed.request.kind, parsed.request.host, FingerPort);
    FUZZ_CHECK(target.isValid(), describe(query) + " fills in " + describe(parsed.request.host)
                                     + ": " + describe(target.error));
    FUZZ_CHECK(target.port == parsed.request.port && target.port != 0,
               describe(query) + " asks about port " + QString::number(parsed.request.port)
                   + " and connects to " + QString::number(target.port));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startFuzzApplication();

    FuzzInput input(data, size);
    const quint16 defaultPort = quint16(input.takeChoice16());
    const QString text = QString::fromUtf8(input.takeRest());

    checkSplit(text, defaultPort);
    // The same host as the three places that read it take it.
    checkRequest(text);
    checkRequest(QStringLiteral("bob@") + text);
    checkRequest(QStringLiteral("finger://") + text + QStringLiteral("/bob"));
    checkRequest(QStringLiteral("finger://bob@") + text);
    return 0;
}
