// A QUERY from the command line or a finger:// link, which a web page can hand over: never a
// crash, never a host or user that holds a control character, and whatever is accepted goes on
// the wire as exactly one request line.

#include "fuzzinput.h"

#include "client/commandline.h"
#include "client/fingerrequest.h"
#include "client/querytext.h"

namespace {

bool holdsControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

void checkRequest(const FingerRequest &request, const QString &query)
{
    FUZZ_CHECK(!request.host.isEmpty(), describe(query));
    FUZZ_CHECK(!holdsControl(request.host), describe(query) + " host " + describe(request.host));
    FUZZ_CHECK(!holdsControl(request.user), describe(query) + " user " + describe(request.user));
    // What the window sends for it: the user box, with the long form's switch for a long finger.
    const QByteArray line = queryLine(FingerQuery::queryText(request.kind, request.user));
    FUZZ_CHECK(line.endsWith("\r\n") && line.count('\r') == 1 && line.count('\n') == 1,
               describe(query) + " sends " + describe(line));
    FUZZ_CHECK(!line.contains('\0'), describe(query) + " sends " + describe(line));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startFuzzApplication();

    FuzzInput input(data, size);
    // Mostly UTF-8, as a command line comes; now and then any UTF-16, lone surrogates too.
    const bool anyUtf16 = input.takeChoice() == 0xFF;
    const QByteArray bytes = input.takeRest();
    QString text;
    if (anyUtf16)
        text = QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    else
        text = QString::fromUtf8(bytes);

    const ParsedFingerRequest parsed = parseFingerRequest(text);
    if (parsed.isValid())
        checkRequest(parsed.request, text);
    else
        FUZZ_CHECK(!parsed.error.isEmpty(), describe(text));

    // The same text as the arguments of a start, split where a command line splits: at NUL.
    QStringList arguments {QStringLiteral("finger-wumble")};
    arguments += text.split(QChar(u'\0'));
    const CommandLine command = readCommandLine(arguments);
    if (command.action == CommandLine::Action::Run && command.request) {
        checkRequest(*command.request, text);
        const ParsedFingerRequest again = parseFingerRequest(command.query);
        FUZZ_CHECK(again.isValid() && again.request.host == command.request->host
                       && again.request.user == command.request->user
                       && again.request.kind == command.request->kind
                       && again.request.port == command.request->port,
                   describe(command.query));
    }
    if (command.action == CommandLine::Action::Refuse)
        FUZZ_CHECK(!command.output.isEmpty(), describe(text));
    return 0;
}
