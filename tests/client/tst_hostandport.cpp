#include "client/asciiform.h"
#include "client/hostandport.h"

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// The host box, the command line and links all read a port after the host through this split:
// what it takes for a port decides where a query line goes.
class TestHostAndPort : public QObject
{
    Q_OBJECT

private slots:
    void hostAndPortAreSplit_data();
    void hostAndPortAreSplit();
    void unclearPortIsRefused_data();
    void unclearPortIsRefused();
    void hostPastAsciiShowsItsAsciiForm_data();
    void hostPastAsciiShowsItsAsciiForm();
    void linkNamesItsHost_data();
    void linkNamesItsHost();
};

// clang-format off
void TestHostAndPort::hostAndPortAreSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("portNamed");

    // 4079 stands for the default the caller gives: the split never assumes 79 itself.
    QTest::newRow("name") << "example.org" << "example.org" << 4079 << false;
    QTest::newRow("name-port") << "example.org:7979" << "example.org" << 7979 << true;
    QTest::newRow("ipv4-port") << "127.0.0.1:7979" << "127.0.0.1" << 7979 << true;
    QTest::newRow("port-79-is-named") << "h:79" << "h" << 79 << true;
    QTest::newRow("lowest-port") << "h:1" << "h" << 1 << true;
    QTest::newRow("highest-port") << "h:65535" << "h" << 65535 << true;
    QTest::newRow("leading-zeros") << "h:0079" << "h" << 79 << true;
    QTest::newRow("many-leading-zeros") << "h:00000000000000000000065535" << "h" << 65535 << true;
    QTest::newRow("ipv6-bracketed-port") << "[::1]:7979" << "::1" << 7979 << true;
    QTest::newRow("ipv6-bracketed-no-port") << "[2001:db8::7]" << "2001:db8::7" << 4079 << false;
    QTest::newRow("ipv6-scoped-port") << "[fe80::1%lo]:7979" << "fe80::1%lo" << 7979 << true;
    // More than one ":" without brackets: an IPv6 address, whose last group is no port.
    QTest::newRow("ipv6-bare") << "::1" << "::1" << 4079 << false;
    QTest::newRow("ipv6-bare-ends-in-digits") << "2001:db8::7979" << "2001:db8::7979" << 4079
                                              << false;
    QTest::newRow("ipv6-bare-bad-last-group") << "::1:79x" << "::1:79x" << 4079 << false;
    // Brackets around anything else stay, so the lookup fails on the host as typed.
    QTest::newRow("name-in-brackets") << "[example.org]:7979" << "[example.org]" << 7979 << true;
    QTest::newRow("ipv4-in-brackets") << "[127.0.0.1]" << "[127.0.0.1]" << 4079 << false;
    QTest::newRow("unclosed-bracket") << "[::1" << "[::1" << 4079 << false;
    QTest::newRow("text-after-bracket") << "[::1]x:79" << "[::1]x:79" << 4079 << false;
    // Only the port is judged; an empty or odd host is the caller's to refuse or look up.
    QTest::newRow("empty") << "" << "" << 4079 << false;
    QTest::newRow("port-without-host") << ":7979" << "" << 7979 << true;
    QTest::newRow("blanks-in-host-kept") << " h :7979" << " h " << 7979 << true;
}
// clang-format on

void TestHostAndPort::hostAndPortAreSplit()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, portNamed);

    const HostAndPort split = splitHostAndPort(text, 4079);
    QVERIFY2(split.isValid(), qPrintable(split.error));
    QCOMPARE(split.host, host);
    QCOMPARE(int(split.port), port);
    QCOMPARE(split.portNamed, portNamed);
}

// clang-format off
void TestHostAndPort::unclearPortIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // the message, which names the text as given

    const QString range = QStringLiteral(": a port is a number from 1 to 65535");
    QTest::newRow("port-0") << "h:0" << "\"h:0\" names port 0" + range;
    QTest::newRow("port-00") << "h:00" << "\"h:00\" names port 00" + range;
    QTest::newRow("port-65536") << "h:65536" << "\"h:65536\" names port 65536" + range;
    QTest::newRow("port-past-any-integer") << "h:99999999999999999999"
                                           << "\"h:99999999999999999999\" names port "
                                              "99999999999999999999" + range;
    QTest::newRow("ipv6-port-0") << "[::1]:0" << "\"[::1]:0\" names port 0" + range;
    QTest::newRow("colon-without-port") << "h:" << "\"h:\" ends in \":\" but names no port after it";
    QTest::newRow("ipv6-colon-without-port") << "[::1]:"
                                             << "\"[::1]:\" ends in \":\" but names no port after it";
    QTest::newRow("letters-for-port") << "h:finger" << "\"h:finger\" names no port" + range;
    QTest::newRow("sign-before-port") << "h:+79" << "\"h:+79\" names no port" + range;
    QTest::newRow("blank-before-port") << "h: 79" << "\"h: 79\" names no port" + range;
    // Digits of another script would read as a number and connect somewhere else.
    QTest::newRow("arabic-indic-digits") << "h:\u0667\u0669" << "\"h:\u0667\u0669\" names no port"
                                                                + range;
    QTest::newRow("fullwidth-digits") << "h:\uff17\uff19" << "\"h:\uff17\uff19\" names no port"
                                                             + range;
    QTest::newRow("letter-after-port") << "h:79x" << "\"h:79x\" has text after its port: \"x\"";
    QTest::newRow("path-after-port") << "h:7979/bob"
                                     << "\"h:7979/bob\" has text after its port: \"/bob\"";
    QTest::newRow("blank-after-port") << "h:79 " << "\"h:79 \" has text after its port: \" \"";
    QTest::newRow("ipv6-text-after-port") << "[::1]:79:80"
                                          << "\"[::1]:79:80\" has text after its port: \":80\"";
}
// clang-format on

void TestHostAndPort::unclearPortIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);

    const HostAndPort split = splitHostAndPort(text);
    QVERIFY(!split.isValid());
    QCOMPARE(split.error, reason);
}

// A name that looks like another ("аpple.com" with a Cyrillic "а") shows the ASCII form it is
// looked up by; an ASCII name stays as it is.
void TestHostAndPort::hostPastAsciiShowsItsAsciiForm_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << "apple.com"
                           << "apple.com";
    QTest::newRow("ascii-form-already") << "xn--pple-43d.com"
                                        << "xn--pple-43d.com";
    QTest::newRow("one-cyrillic-letter")
        << u"\u0430pple.com"_s << u"\u0430pple.com (xn--pple-43d.com)"_s;
    QTest::newRow("all-cyrillic") << u"\u044f\u043d\u0434\u0435\u043a\u0441.\u0440\u0444"_s
                                  << u"\u044f\u043d\u0434\u0435\u043a\u0441.\u0440\u0444 "
                                     "(xn--d1acpjx3f.xn--p1ai)"_s;
    QTest::newRow("latin-letter-past-ascii")
        << u"b\u00fccher.de"_s << u"b\u00fccher.de (xn--bcher-kva.de)"_s;
    // No IDNA form: the bytes, so that nothing past ASCII stands alone.
    QTest::newRow("no-idna-form") << u"a\u00e4 b"_s << u"a\u00e4 b (a%C3%A4%20b)"_s;
    QTest::newRow("empty") << ""
                           << "";
}

void TestHostAndPort::hostPastAsciiShowsItsAsciiForm()
{
    QFETCH(QString, host);
    QFETCH(QString, shown);
    QCOMPARE(withAsciiForm(host), shown);
}

// The host of each kind of link the pane offers, and the address a box shows for one that could
// not be opened: as it reads and as it is sent when the host is past ASCII.
void TestHostAndPort::linkNamesItsHost_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("address");
    QTest::newRow("web") << "https://example.org/a?b=1"
                         << "example.org"
                         << "https://example.org/a?b=1";
    QTest::newRow("web-look-alike") << u"http://\u0430pple.com/x?q=\u00e4"_s << u"\u0430pple.com"_s
                                    << u"http://\u0430pple.com/x?q=\u00e4\n"
                                       "http://xn--pple-43d.com/x?q=%C3%A4"_s;
    QTest::newRow("finger-url") << u"finger://\u0430pple.com/bob"_s << u"\u0430pple.com"_s
                                << u"finger://\u0430pple.com/bob\nfinger://xn--pple-43d.com/bob"_s;
    QTest::newRow("finger-address") << u"finger:bob@\u0430pple.com"_s << u"\u0430pple.com"_s
                                    << u"finger:bob@\u0430pple.com\nfinger:bob@%D0%B0pple.com"_s;
    QTest::newRow("mail") << u"mailto:ann@b\u00fccher.de"_s << u"b\u00fccher.de"_s
                          << u"mailto:ann@b\u00fccher.de\nmailto:ann@b%C3%BCcher.de"_s;
    QTest::newRow("mail-ascii") << "mailto:ann@example.org"
                                << "example.org"
                                << "mailto:ann@example.org";
    QTest::newRow("gopher-without-host") << "gopher:"
                                         << ""
                                         << "gopher:";
    // What a box shows is never turned round by a direction control in the address.
    QTest::newRow("direction-control")
        << u"http://\u0430pple.com/\u202egnp.exe"_s << u"\u0430pple.com"_s
        << u"http://\u0430pple.com/<U+202E>gnp.exe\n"
           "http://xn--pple-43d.com/%E2%80%AEgnp.exe"_s;
}

void TestHostAndPort::linkNamesItsHost()
{
    QFETCH(QString, link);
    QFETCH(QString, host);
    QFETCH(QString, address);
    QCOMPARE(hostOfLink(link), host);
    QCOMPARE(addressWithAsciiForm(QUrl(link)), address);
}

QTEST_GUILESS_MAIN(TestHostAndPort)
#include "tst_hostandport.moc"
