/*
 * Checks how text from a user becomes a finger request: first a single query or link, then a whole
 * command line. Four of the tests are driven by tables, whose rows pair an input with the fields,
 * or the piece of an error message, that must come back. Good queries are compared field by field,
 * while refused ones must be invalid and say why. The last test has no table: it takes the option
 * names out of the help text and feeds them back to the command line reader. The tests share no
 * state but the application name and version, which those reading a command line set first.
 */
#include "client/commandline.h"
#include "client/fingerrequest.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

using Kind = FingerQuery::Kind;
// Makes the two enums known to Qt's meta type system, through which addColumn() and QFETCH check
// and carry the type of a column.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: X_data() fills the table, then X() runs once for each row.
    // Renaming one slot of a pair without the other leaves the test without its rows.
    void queryIsRead_data();
    void queryIsRead();
    void portIsRead_data();
    void portIsRead();
    void badQueryIsRefused_data();
    void badQueryIsRefused();
    void commandLine_data();
    void commandLine();
    void helpOffersOnlyOptionsThatAreAnswered();
};

// clang-format off
void TestCommandLine::queryIsRead_data()
{
    // Each row must stream its values in the order and with the types of these columns; a plain
    // string literal is taken as a QString.
    QTest::addColumn<QString>("query");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");

    const Kind s = Kind::Short;
    const Kind l = Kind::Long;
    QTest::newRow("host") << "example.org" << s << "example.org" << "";
    QTest::newRow("at-host") << "@example.org" << s << "example.org" << "";
    QTest::newRow("user-at-host") << "bob@example.org" << s << "example.org" << "bob";
    // The last "@" parts user from host, so what stands before it, "bob@inner", stays whole as the
    // user for the outer host to forward.
    QTest::newRow("forwarding-host-is-the-last") << "bob@inner@outer" << s << "outer"
                                                 << "bob@inner";
    QTest::newRow("blanks-in-user-kept") << " bob @h" << s << "h" << " bob ";
    // The long form is asked for by "/W" in either case, with or without a blank after it. The
    // mark shows in the kind and is taken off the user: "/wbob@h" gives Long and "bob".
    QTest::newRow("long-upper") << "/W bob@h" << l << "h" << "bob";
    QTest::newRow("long-lower-no-blank") << "/wbob@h" << l << "h" << "bob";
    QTest::newRow("long-without-user") << "/W@h" << l << "h" << "";
    QTest::newRow("ipv4") << "bob@192.0.2.1" << s << "192.0.2.1" << "bob";
    // With more than one colon and no brackets the whole text is an address, so the "1" is not
    // taken for a port.
    QTest::newRow("ipv6-bare") << "bob@::1" << s << "::1" << "bob";
    QTest::newRow("ipv6-bracketed") << "bob@[2001:db8::1]" << s << "2001:db8::1" << "bob";
    QTest::newRow("name-with-trailing-dot") << "h.example." << s << "h.example." << "";
    // The name comes back as written, not in its encoded ASCII form.
    QTest::newRow("international-name") << "bücher.example" << s << "bücher.example" << "";
    QTest::newRow("dash-inside-host") << "bob@my-host.example" << s << "my-host.example" << "bob";
    // Only a host is barred from beginning with a dash; badQueryIsRefused_data() holds the
    // opposite case, "bob@-h".
    QTest::newRow("user-may-begin-with-dash") << "-bob@h" << s << "h" << "-bob";

    QTest::newRow("link-host") << "finger://example.org" << s << "example.org" << "";
    QTest::newRow("link-host-slash") << "finger://example.org/" << s << "example.org" << "";
    QTest::newRow("link-path-user") << "finger://example.org/bob" << s << "example.org"
                                    << "bob";
    QTest::newRow("link-userinfo") << "finger://bob@example.org" << s << "example.org" << "bob";
    // The scheme is matched in any case, and the host of a link comes back in lower case, unlike
    // the host of a plain query.
    QTest::newRow("link-scheme-case") << "FINGER://Example.ORG/bob" << s << "example.org"
                                      << "bob";
    // A link that names port 79 gives the bare host, since that is the default port.
    QTest::newRow("link-port-79") << "finger://h:79/bob" << s << "h" << "bob";
    // Percent codes stand for bytes of UTF-8: C3 B6 together make the one character "ö", and 20 is
    // the blank.
    QTest::newRow("link-percent") << "finger://h/b%C3%B6b%20smith" << s << "h" << "böb smith";
    // The long form must be looked for after decoding: "%2FW%20bob" becomes "/W bob", which then
    // reads as Long with the user "bob".
    QTest::newRow("link-encoded-long") << "finger://h/%2FW%20bob" << l << "h" << "bob";
    // The first slash ends the host and the second belongs to the user part, which is therefore
    // "/W bob".
    QTest::newRow("link-double-slash-long") << "finger://h//W bob" << l << "h" << "bob";
    QTest::newRow("link-userinfo-long") << "finger://%2Fw%20bob@h" << l << "h" << "bob";
    // The host is split off before the user is decoded. Decoding the whole link first would give
    // the same text here, but a decoded "@" must stay part of the user.
    QTest::newRow("link-forwarding") << "finger://bob%40inner@outer" << s << "outer"
                                     << "bob@inner";
    QTest::newRow("link-ipv6") << "finger://[::1]/bob" << s << "::1" << "bob";
    QTest::newRow("link-ipv6-port") << "finger://[2001:db8::7]:79" << s << "2001:db8::7" << "";
    // Without the two slashes, what follows "finger:" has the form of a plain query, user before
    // host.
    QTest::newRow("link-without-slashes") << "finger:bob@h" << s << "h" << "bob";
    QTest::newRow("link-without-slashes-decoded") << "finger:%2FW%20bob@h" << l << "h" << "bob";

    // As long as a query may be, counted in bytes of UTF-8 ("ö" is two).
    const QString longest(LongestQuery - 2, u'a');
    // The two bytes of "@h" fill the query up to the limit exactly, so an off-by-one in the length
    // check refuses this row.
    QTest::newRow("longest") << longest + "@h" << s << "h" << longest;
    // With a limit of 16384 this is 8191 letters of two bytes each, 16382 bytes, and "@h" brings
    // it to 16384.
    const QString longestUtf8((LongestQuery - 2) / 2, u'ö');
    QTest::newRow("longest-in-utf8") << longestUtf8 + "@h" << s << "h" << longestUtf8;
}
// clang-format on

void TestCommandLine::queryIsRead()
{
    QFETCH(QString, query);
    QFETCH(Kind, kind);
    QFETCH(QString, host);
    QFETCH(QString, user);

    const ParsedFingerRequest parsed = parseFingerRequest(query);
    // Validity is checked first so that a refused query fails with the parser's own message
    // instead of a mismatch in some field.
    QVERIFY2(parsed.isValid(), qPrintable(parsed.error));
    QCOMPARE(parsed.request.kind, kind);
    QCOMPARE(parsed.request.host, host);
    QCOMPARE(parsed.request.user, user);
}

// A host may end in a port. The host box gets the host as written, with its port, and reads
// the port from there again; a link's host comes as the URL reads it. Port 79, named or not,
// is the port every finger query goes to unasked.
// clang-format off
void TestCommandLine::portIsRead_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("port");

    const Kind s = Kind::Short;
    const Kind l = Kind::Long;
    QTest::newRow("host-port") << "example.org:7979" << s << "example.org:7979" << "" << 7979;
    QTest::newRow("user-at-host-port") << "bob@example.org:7979" << s << "example.org:7979"
                                       << "bob" << 7979;
    // A plain query keeps the port it names even when it is the default; the link in
    // "link-port-79" below loses it.
    QTest::newRow("port-79-named") << "bob@example.org:79" << s << "example.org:79" << "bob"
                                   << 79;
    // The zeros stay in the host, which is kept as typed, but do not change the number. In a link
    // they go: see "link-leading-zeros".
    QTest::newRow("leading-zeros") << "bob@h:07979" << s << "h:07979" << "bob" << 7979;
    QTest::newRow("leading-zeros-79") << "bob@h:079" << s << "h:079" << "bob" << 79;
    // The largest number that fits in 16 bits; 65536 would wrap to 0 and must be refused, as the
    // table of bad queries checks.
    QTest::newRow("highest-port") << "bob@127.0.0.1:65535" << s << "127.0.0.1:65535" << "bob"
                                  << 65535;
    QTest::newRow("ipv6-port") << "bob@[2001:db8::1]:7979" << s << "[2001:db8::1]:7979" << "bob"
                               << 7979;
    // The last group looks like a port, but without brackets it belongs to the address, so the
    // query goes to 79.
    QTest::newRow("ipv6-bare-is-no-port") << "bob@2001:db8::7979" << s << "2001:db8::7979"
                                          << "bob" << 79;
    // Brackets are dropped when no port follows and kept when one does, as in "ipv6-port": without
    // them the port would read as one more group of the address.
    QTest::newRow("ipv6-bracketed-no-port") << "bob@[::1]" << s << "::1" << "bob" << 79;
    // Only the port after the last "@" is the one to connect to; "inner:7" travels on inside the
    // user.
    QTest::newRow("forwarding-port-of-last-host") << "bob@inner:7@outer:7979" << s
                                                  << "outer:7979" << "bob@inner:7" << 7979;
    QTest::newRow("long-with-port") << "/W bob@h:7979" << l << "h:7979" << "bob" << 7979;

    QTest::newRow("link-port") << "finger://h:7979/bob" << s << "h:7979" << "bob" << 7979;
    QTest::newRow("link-userinfo-port") << "finger://bob@h:7979" << s << "h:7979" << "bob"
                                        << 7979;
    QTest::newRow("link-ipv6-port") << "finger://[::1]:7979/bob" << s << "[::1]:7979" << "bob"
                                    << 7979;
    QTest::newRow("link-leading-zeros") << "finger://h:07979/bob" << s << "h:7979" << "bob"
                                        << 7979;
    QTest::newRow("link-name-as-url-reads-it") << "FINGER://Example.ORG:7979/bob" << s
                                               << "example.org:7979" << "bob" << 7979;
    QTest::newRow("link-long") << "finger://h:7979//W%20bob" << l << "h:7979" << "bob" << 7979;
    QTest::newRow("link-port-79") << "finger://h:079/bob" << s << "h" << "bob" << 79;
    // A link may end its host in a bare colon and then means the default port, while the plain
    // query "bob@h:" is refused.
    QTest::newRow("link-empty-port") << "finger://h:/bob" << s << "h" << "bob" << 79;
    QTest::newRow("link-without-slashes-port") << "finger:bob@h:7979" << s << "h:7979" << "bob"
                                               << 7979;
}
// clang-format on

void TestCommandLine::portIsRead()
{
    QFETCH(QString, query);
    QFETCH(Kind, kind);
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(int, port);

    const ParsedFingerRequest parsed = parseFingerRequest(query);
    QVERIFY2(parsed.isValid(), qPrintable(parsed.error));
    QCOMPARE(parsed.request.kind, kind);
    QCOMPARE(parsed.request.host, host);
    QCOMPARE(parsed.request.user, user);
    QCOMPARE(int(parsed.request.port), port);
    // The host box reads the same port from the host it is given.
    const HostAndPort again = splitHostAndPort(parsed.request.host);
    QVERIFY2(again.isValid(), qPrintable(again.error));
    // Guards the round trip: a host that lost its port or its brackets on the way would give
    // another port here than the request holds.
    QCOMPARE(int(again.port), port);
}

// clang-format off
void TestCommandLine::badQueryIsRefused_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("reason");   // a piece of the message the user reads

    QTest::newRow("empty") << "" << "empty";
    QTest::newRow("user-without-host") << "bob@" << "names no host";
    QTest::newRow("blank-host") << "bob@ex ample" << "not a host name";
    // The message quotes the host with its port but not the user, so the expected piece starts at
    // "h".
    QTest::newRow("port-0") << "bob@h:0" << "\"h:0\" names port 0";
    QTest::newRow("port-65536") << "bob@h:65536" << "\"h:65536\" names port 65536";
    QTest::newRow("colon-without-port") << "bob@h:" << "names no port after it";
    QTest::newRow("letters-for-port") << "bob@h:finger" << "names no port";
    // The digits are read as far as they go, and the rest is quoted. With no digit at all, as in
    // "h:finger", the reason is that no port is named.
    QTest::newRow("text-after-port") << "bob@h:79x" << "text after its port: \"x\"";
    QTest::newRow("port-without-host") << "bob@:7979" << "names no host";
    QTest::newRow("name-in-brackets-with-port") << "[example.org]:7979" << "not an IPv6 address";
    QTest::newRow("host-with-port-and-slash") << "bob@example.org:79/x" << "text after its port";
    // The same slash gets another reason than in the row above: with no port before it, it counts
    // as part of the host name.
    QTest::newRow("host-with-slash") << "bob@example.org/x" << "not a host name";
    QTest::newRow("empty-label") << "a..b" << "not a host name";
    QTest::newRow("brackets-around-name") << "bob@[example.org]" << "not an IPv6 address";
    // The query is sent as one line, so a line end inside the user would cut it in two.
    QTest::newRow("line-end-in-user") << "bo\nb@h" << "control character";
    QTest::newRow("escape-in-host") << "bob@h\x1b" << "control character";
    QTest::newRow("other-scheme") << "http://example.org/" << "no finger link";
    QTest::newRow("link-without-host") << "finger:///bob" << "names no host";
    QTest::newRow("link-port-0") << "finger://h:0/bob" << "\"h:0\" names port 0";
    QTest::newRow("link-port-65536") << "finger://h:65536/bob" << "\"h:65536\" names port 65536";
    QTest::newRow("link-text-after-port") << "finger://h:79x/bob" << "text after its port: \"x\"";
    QTest::newRow("link-ipv6-text-after-port") << "finger://[::1]:7x/bob"
                                               << "\"[::1]:7x\" has text after its port";
    QTest::newRow("link-letters-for-port") << "finger://bob@h:x/y" << "\"h:x\" names no port";
    QTest::newRow("link-password") << "finger://bob:secret@h" << "password";
    QTest::newRow("link-query-part") << "finger://h/bob?x=1" << "\"?\" part";
    QTest::newRow("link-fragment") << "finger://h/bob#top" << "\"#\" part";
    // The "#" alone is enough to refuse the link, even with nothing after it.
    QTest::newRow("link-empty-fragment") << "finger://h/bob#" << "\"#\" part";
    QTest::newRow("link-without-slashes-fragment") << "finger:bob@h#top" << "\"#\" part";
    QTest::newRow("host-like-an-option") << "--help" << "cannot begin with \"-\"";
    QTest::newRow("user-at-host-like-an-option") << "bob@-h" << "cannot begin with \"-\"";
    // A link can name its user before the host or in the path; with both there is no telling which
    // is meant.
    QTest::newRow("link-two-users") << "finger://alice@h/bob" << "a user twice";
    // The control character check has to see the decoded text: "%0D%0A" is harmless as typed and
    // becomes CR LF.
    QTest::newRow("link-decoded-line-end") << "finger://h/bob%0D%0Aroot" << "control character";
    // An address reader that skips blanks must not let a control character into the host.
    QTest::newRow("link-decoded-control-in-host") << "finger:%0C3" << "control character";
    // The byte FF occurs in no valid UTF-8 text, so the user cannot be decoded.
    QTest::newRow("link-not-utf8") << "finger://h/%FF" << "UTF-8";
    QTest::newRow("link-ipv6-unbracketed") << "finger://::1/bob" << "in brackets";
    QTest::newRow("link-bad-host") << "finger://h%20x/bob" << "finger link";

    // Refused whole rather than cut, wherever the host is.
    QTest::newRow("too-long") << QString(66000, u'a') + "@127.0.0.1" << "at most 16384";
    // LongestQuery - 1 letters and the two bytes of "@h" make one byte more than the limit.
    QTest::newRow("one-byte-too-long") << QString(LongestQuery - 1, u'a') + "@h" << "at most";
    // Counted in characters this is about half the limit; counted in bytes it is LongestQuery + 2.
    // The row fails if the length is taken from the QString.
    QTest::newRow("too-long-in-utf8") << QString(LongestQuery / 2, u'ö') + "@h" << "at most";
    QTest::newRow("too-long-link") << "finger://h/" + QString(LongestQuery, u'a') << "at most";
}
// clang-format on

void TestCommandLine::badQueryIsRefused()
{
    QFETCH(QString, query);
    QFETCH(QString, reason);

    const ParsedFingerRequest parsed = parseFingerRequest(query);
    QVERIFY(!parsed.isValid());
    QVERIFY2(parsed.error.contains(reason), qPrintable(parsed.error));
}

// clang-format off
void TestCommandLine::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("output");     // a piece of what is printed
    QTest::addColumn<QString>("host");       // of the request, when there is one

    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList() << A::Run << "" << "";
    QTest::newRow("query") << QStringList{"bob@h"} << A::Run << "" << "h";
    QTest::newRow("link") << QStringList{"finger://h/bob"} << A::Run << "" << "h";
    QTest::newRow("link-with-port") << QStringList{"finger://h:7979/bob"} << A::Run << ""
                                    << "h:7979";
    QTest::newRow("help-names-ports") << QStringList{"--help"} << A::ShowHelp
                                      << "asked about first" << "";
    QTest::newRow("bad-port") << QStringList{"bob@h:65536"} << A::Refuse << "names port 65536"
                              << "";
    // After "--" nothing is read as an option, so "h" is the query.
    QTest::newRow("query-after-dashes") << QStringList{"--", "h"} << A::Run << "" << "h";
    // Here "--help" is a query too, and as a host it is refused for its leading dash; no help is
    // shown.
    QTest::newRow("option-after-dashes") << QStringList{"--", "--help"} << A::Refuse
                                         << "cannot begin with" << "";
    QTest::newRow("help") << QStringList{"--help"} << A::ShowHelp << "[QUERY]" << "";
    QTest::newRow("help-short") << QStringList{"-h"} << A::ShowHelp << "finger://" << "";
    QTest::newRow("version") << QStringList{"--version"} << A::ShowVersion << "1.0" << "";
    QTest::newRow("bad-query") << QStringList{"bob@"} << A::Refuse << "names no host" << "";
    QTest::newRow("too-long-query") << QStringList{QString(66000, u'a') + "@127.0.0.1"}
                                    << A::Refuse << "at most" << "";
    QTest::newRow("two-queries") << QStringList{"a", "b"} << A::Refuse << "one QUERY" << "";
    QTest::newRow("unknown-option") << QStringList{"--frobnicate"} << A::Refuse
                                    << "frobnicate" << "";
    // What the line held comes back in caret notation, never as the escapes themselves.
    QTest::newRow("escapes-in-query") << QStringList{"a\x1b]0;TITLE\a\x1b[2Jb@host"} << A::Refuse
                                      << "\"a^[]0;TITLE^G^[[2Jb@host\"" << "";
    QTest::newRow("escapes-in-link") << QStringList{"finger://h/a%1B%5B2Jb"} << A::Refuse
                                     << "control character" << "";
    // U+009B is a control character above ASCII: taking 0x80 away leaves 0x1B, escape, hence "M-"
    // before "^[".
    QTest::newRow("escapes-in-option") << QStringList{"--\x1b[2J\u009b"} << A::Refuse
                                       << "'^[[2JM-^['" << "";
    QTest::newRow("line-end-in-query") << QStringList{"bob\r\n@host"} << A::Refuse
                                       << "bob^M^J@host" << "";
}
// clang-format on

void TestCommandLine::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, output);
    QFETCH(QString, host);

    // Set before the command line is read, because the "version" row looks for this "1.0" in the
    // output.
    QCoreApplication::setApplicationName(QStringLiteral("Finger Wumble"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    // The rows leave out the program name, which the reader gets as the first argument, as in
    // argv.
    arguments.prepend(QStringLiteral("finger-wumble"));
    const CommandLine command = readCommandLine(arguments);
    QCOMPARE(command.action, action);
    QVERIFY2(command.output.contains(output), qPrintable(command.output));
    if (action == CommandLine::Action::Refuse) {
        QVERIFY(command.output.startsWith(QStringLiteral("finger-wumble: ")));
        QVERIFY(command.output.endsWith(QLatin1Char('\n')));
        // Two lines, the reason and the hint, and no other control.
        QCOMPARE(command.output.count(u'\n'), 2);
        // The category Other_Control covers the controls above ASCII, U+0080 to U+009F, as well as
        // those below the blank, so a raw U+009B fails here too.
        for (QChar c : command.output)
            QVERIFY2(c == u'\n' || c.category() != QChar::Other_Control,
                     qPrintable(command.output));
    }
    // The host column also tells whether a request is expected at all: the request and the query
    // text must be there exactly when the row names a host.
    QCOMPARE(command.request.has_value(), !host.isEmpty());
    if (command.request)
        QCOMPARE(command.request->host, host);
    QCOMPARE(command.query.isEmpty(), host.isEmpty());
}

void TestCommandLine::helpOffersOnlyOptionsThatAreAnswered()
{
    // Every option the help lists must do what it says there, not start the window or be
    // refused as unknown.
    QCoreApplication::setApplicationName(QStringLiteral("Finger Wumble"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    // Keeps what stands between the headings "Options:" and "Arguments:". Should the first heading
    // change, the section comes out empty and the checks for --help and --version below fail.
    const QString help =
        readCommandLine({QStringLiteral("finger-wumble"), QStringLiteral("--help")})
            .output.section(QStringLiteral("Options:"), 1)
            .section(QStringLiteral("Arguments:"), 0, 0);
    // Takes the names from the first dash up to the two blanks before the description: a line "
    // -h, --help  Displays" gives "-h, --help". The multiline option lets "^" match at the start
    // of every line, not just the first.
    static const QRegularExpression option(QStringLiteral("^ +(-.*?)  "),
                                           QRegularExpression::MultilineOption);
    QStringList offered;
    for (const QRegularExpressionMatch &match : option.globalMatch(help))
        offered += match.captured(1).split(QStringLiteral(", "));
    // Without these two checks an empty list would let the loop below pass without testing
    // anything.
    QVERIFY2(offered.contains(QStringLiteral("--help")), qPrintable(help));
    QVERIFY2(offered.contains(QStringLiteral("--version")), qPrintable(help));
    for (const QString &name : std::as_const(offered)) {
        // Each name is given alone, the short and the long form of an option in turn. An option
        // that does something other than show the help or the version will fail here, and this
        // check must then be widened with it.
        const CommandLine command = readCommandLine({QStringLiteral("finger-wumble"), name});
        QVERIFY2(command.action == CommandLine::Action::ShowHelp
                     || command.action == CommandLine::Action::ShowVersion,
                 qPrintable(name));
        QVERIFY(!command.output.isEmpty());
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
