#include "client/answerdecoder.h"
#include "client/answerstream.h"
#include "client/fingerquery.h"
#include "client/querytext.h"
#include "platform/clientsocket.h"
#include "platform/trimblanks.h"

#include "answeringserver.h"

#include <QHostInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestFingerQuery : public QObject
{
    Q_OBJECT

private slots:
    void queryLineBytes_data();
    void queryLineBytes();
    void lineEndRule_data();
    void lineEndRule();
    void decodesArrivals_data();
    void decodesArrivals();
    void decodesAlikeWholeOrByteByByte();
    void plainAsciiIsTakenAsItIs();
    void blanksAroundHost();

    void statusSequence_data();
    void statusSequence();
    void answerShownInArrivalOrder();
    void plainAsciiArrivalsMeetDecodedOnes_data();
    void plainAsciiArrivalsMeetDecodedOnes();
    void failureNamesItsReason_data();
    void failureNamesItsReason();
    void resetEndsAsAnError_data();
    void resetEndsAsAnError();
    void bracketedIpv6Literal_data();
    void bracketedIpv6Literal();
    void portAfterTheHost_data();
    void portAfterTheHost();
    void bidiControlsShownVisibly();
    void everyAddressOfAHostIsTried_data();
    void everyAddressOfAHostIsTried();
    void silentServerTimesOut();
    void endlessAnswerIsCut_data();
    void endlessAnswerIsCut();
    void answerIsCutByWhatItShows_data();
    void answerIsCutByWhatItShows();
    void everyCutShowsTheAnswerInOnePiece_data();
    void everyCutShowsTheAnswerInOnePiece();
    void heldLineEndShowsHoweverTheAnswerEnds_data();
    void heldLineEndShowsHoweverTheAnswerEnds();
};

// The short form is the user text plus CR LF, blanks included. The long form puts "/w " in front
// unless the text already starts with a lower-case "/w".
void TestFingerQuery::queryLineBytes_data()
{
    QTest::addColumn<bool>("longFinger");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("short-user") << false << "bob" << QByteArray("bob\r\n");
    QTest::newRow("short-empty") << false << "" << QByteArray("\r\n");
    QTest::newRow("short-blanks-kept") << false << " bob " << QByteArray(" bob \r\n");
    QTest::newRow("long-empty") << true << "" << QByteArray("/w \r\n");
    QTest::newRow("long-user") << true << "bob" << QByteArray("/w bob\r\n");
    // The prefix test looks at two characters only: "/wbob" counts as long already and gets no
    // blank, whereas "/W bob" in the next row fails the test and is prefixed again.
    QTest::newRow("long-already-long") << true << "/wbob" << QByteArray("/wbob\r\n");
    QTest::newRow("long-upper-w") << true << "/W bob" << QByteArray("/w /W bob\r\n");
    QTest::newRow("long-slash") << true << "/" << QByteArray("/w /\r\n");
    // The query leaves as UTF-8, so the one character U+00FC becomes the two bytes C3 BC.
    QTest::newRow("utf8") << false << QString::fromUtf8("jürgen")
                          << QByteArray("j\xc3\xbcrgen\r\n");
}

void TestFingerQuery::queryLineBytes()
{
    QFETCH(bool, longFinger);
    QFETCH(QString, user);
    QFETCH(QByteArray, line);
    QCOMPARE(queryLine(longFinger ? longFormQuery(user) : user), line);
}

// clang-format off
void TestFingerQuery::lineEndRule_data()
{
    // The rule looks at one arrival by itself and touches only an LF that ends it: "a\nb\n" keeps
    // its inner LF and gains one CR at the end. An arrival that already ends in CR LF, or in no
    // LF, stays as it is.
    QTest::addColumn<QString>("arrival");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two-lf-lines") << "a\nb\n" << "a\nb\r\n";
    QTest::newRow("crlf-kept") << "a\r\n" << "a\r\n";
    QTest::newRow("lone-lf-of-split-crlf") << "\n" << "\r\n";
    QTest::newRow("ends-in-cr") << "a\r" << "a\r";
    QTest::newRow("no-line-end") << "abc" << "abc";
}
// clang-format on

void TestFingerQuery::lineEndRule()
{
    QFETCH(QString, arrival);
    QFETCH(QString, shown);
    QCOMPARE(applyLineEndRule(arrival), shown);
}

// clang-format off
void TestFingerQuery::decodesArrivals_data()
{
    // Each list element goes to decode() as one arrival, so the places where the list is divided
    // are the cuts under test.
    QTest::addColumn<QByteArrayList>("arrivals");
    QTest::addColumn<QString>("shown");

    // The first arrival ends in C3, the lead byte of a two-byte character. It must be held until
    // BC arrives; decoding it at once would give two wrong characters. The euro sign is likewise
    // cut after two of its three bytes.
    QTest::newRow("utf8-split-across-arrivals")
        << QByteArrayList{"gr\xc3", "\xbc\xc3\x9f" "e \xe2\x82", "\xac"} << QString::fromUtf8("grüße €");
    QTest::newRow("four-byte-split") << QByteArrayList{"\xf0\x9f", "\x98\x80"} << QString::fromUtf8("😀");
    // Bytes that form no valid UTF-8 are taken one by one as Latin-1, so E9 before a blank is
    // U+00E9.
    QTest::newRow("latin1-bytes") << QByteArrayList{"caf\xe9 ok"} << QString::fromLatin1("caf\xe9 ok");
    // The held bytes come out when the decoder is flushed. E2 is printable in Latin-1, but 82 is a
    // C1 control and shows in caret notation: 82 less 80 is 2, hence M-^B.
    QTest::newRow("cut-sequence-at-end") << QByteArrayList{"x\xe2\x82"} << QString::fromLatin1("x\xe2M-^B");
    QTest::newRow("escape-sequence") << QByteArrayList{"\x1b[31mred\x1b[0m"} << "^[[31mred^[[0m";
    // The length 5 is given because a QByteArray made from a plain literal would end at the NUL.
    QTest::newRow("nul-bel-del") << QByteArrayList{QByteArray("a\0b\x07\x7f", 5)} << "a^@b^G^?";
    // 9B is 80 plus 1B, the code of ESC, hence M-^[. The literal is written in two parts because a
    // hex escape takes every hex digit after it and would swallow the "1". The same control sent
    // as UTF-8 in the next row must look no different.
    QTest::newRow("c1-raw-byte") << QByteArrayList{"\x9b" "1m"} << "M-^[1m";
    QTest::newRow("c1-as-utf8") << QByteArrayList{"\xc2\x9b" "1m"} << "M-^[1m";
    QTest::newRow("tab-cr-lf-kept") << QByteArrayList{"a\tb\r\nc\n"} << "a\tb\r\nc\n";
    // C0 AF is an overlong spelling of "/". A strict decoder rejects it, so the two bytes show as
    // two Latin-1 characters and no slash appears.
    QTest::newRow("overlong-is-not-utf8") << QByteArrayList{"\xc0\xaf"} << QString::fromLatin1("\xc0\xaf");
    QTest::newRow("bidi-controls")
        << QByteArrayList{"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae"
                          "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9"}
        << "<U+202A><U+202B><U+202C><U+202D><U+202E><U+2066><U+2067><U+2068><U+2069>";
    QTest::newRow("bidi-control-split")
        << QByteArrayList{"a\xe2", "\x81", "\xa7z"} << "a<U+2067>z";
    // These code points lie just outside the two escaped ranges, U+202A to U+202E and U+2066 to
    // U+2069. They guard against a range check that is one too wide at either end.
    QTest::newRow("neighbours-of-bidi-controls-kept")
        << QByteArrayList{"\xe2\x80\x8f\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"}
        << QString::fromUtf8("\u200f\u2029\u202f\u2065\u206a");
}
// clang-format on

void TestFingerQuery::decodesArrivals()
{
    QFETCH(QByteArrayList, arrivals);
    QFETCH(QString, shown);
    AnswerDecoder decoder;
    QString text;
    for (const QByteArray &arrival : arrivals)
        text += decoder.decode(arrival);
    // Without the flush, a sequence still held after the last arrival would be missing from the
    // text, as in the row "cut-sequence-at-end".
    text += decoder.flush();
    QCOMPARE(text, shown);
}

// Long runs are decoded many bytes at a time; the text must not depend on where they are cut,
// nor on where a byte that is no plain ASCII falls within them.
void TestFingerQuery::decodesAlikeWholeOrByteByByte()
{
    // The fixed seed gives the same random numbers on each run, so a failure can be repeated.
    QRandomGenerator random(1288);
    const QByteArray rare("\x1b\x7f\x80\x9b\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xff\x01\t\r\n");
    QByteArray answer;
    while (answer.size() < 20000) {
        // The upper bound is exclusive: runs are 0 to 69 characters long, so some are longer than
        // a 64-byte round and others end inside one.
        const int plain = random.bounded(0, 70);
        for (int i = 0; i < plain; ++i)
            answer += char(random.bounded(0x20, 0x7f));
        // Takes one to three bytes from a random place in the list, fewer at its end. Multi-byte
        // sequences therefore often appear without their start or their tail, which exercises the
        // Latin-1 fallback next to valid text.
        answer += rare.mid(random.bounded(rare.size()), random.bounded(1, 4));
    }
    AnswerDecoder whole;
    const QString expected = whole.decode(answer) + whole.flush();
    AnswerDecoder byByte;
    QString text;
    for (const char byte : std::as_const(answer))
        text += byByte.decode(QByteArray(1, byte));
    text += byByte.flush();
    QCOMPARE(text, expected);
    AnswerDecoder inPieces;
    QString pieces;
    // 37 is odd, so the cuts fall at shifting offsets against blocks of 16 and 64 bytes instead of
    // lining up with them.
    for (qsizetype at = 0; at < answer.size(); at += 37)
        pieces += inPieces.decode(answer.mid(at, 37));
    pieces += inPieces.flush();
    QCOMPARE(pieces, expected);
}

// Every byte value, at every place the test for plain ASCII takes it (a whole round of 64 bytes,
// a block of 16, the bytes left over): what it lets through decodes to the very same characters.
void TestFingerQuery::plainAsciiIsTakenAsItIs()
{
    for (int value = 0; value < 256; ++value) {
        // Tab, CR and LF are the only controls that show as themselves; DEL, 7F, is left out by
        // the upper bound.
        const bool plain =
            (value >= 0x20 && value < 0x7f) || value == '\t' || value == '\r' || value == '\n';
        // The array has 85 bytes: 0, 31 and 63 lie in the round of 64, 71 in the block of 16 after
        // it, and 82 among the last five. If the sizes of the fast test change, these places must
        // change too.
        for (const int place : {0, 31, 63, 64 + 7, 64 + 16 + 2}) {
            QByteArray bytes(64 + 16 + 5, 'a');
            bytes[place] = char(value);
            AnswerDecoder decoder;
            QCOMPARE(decoder.showsAsIs(bytes), plain);
            if (plain)
                QCOMPARE(decoder.decode(bytes) + decoder.flush(), QString::fromLatin1(bytes));
        }
    }
    // An arrival of pure ASCII may still not be passed on unchanged: while E2 is held, "abc" has
    // to go through decode() so that the held byte comes out in front of it.
    AnswerDecoder holding;
    QVERIFY(holding.decode("\xe2").isEmpty());
    QVERIFY(!holding.showsAsIs("abc")); // the held byte comes first
}

void TestFingerQuery::blanksAroundHost()
{
    QCOMPARE(trimBlanks(QStringLiteral("  host.example ")), QStringLiteral("host.example"));
    // Only the space counts as a blank: the leading tab stays while the trailing space goes.
    QCOMPARE(trimBlanks(QStringLiteral("\thost ")), QStringLiteral("\thost"));
    QCOMPARE(trimBlanks(QStringLiteral("   ")), QString());
}

// Runs one query against host:port and gives back the status texts in order and the text shown.
struct QueryRun
{
    QStringList statuses;
    QString shown;
    // A list, not a single string, so that a reason reported twice makes the comparison fail.
    QStringList reasons;
    // The -1 means that no reason came. No text size can equal it, so it cannot be mistaken for a
    // failure before any text, which gives 0.
    qsizetype shownBeforeReason = -1; // how much was shown when the reason came
    // Stays false when the query never finishes, finishes more than once, or still calls itself
    // running after the end.
    bool finishedOnce = false;
};

// Starts the query as its owners do: at the target that target() read from the host.
static void startQuery(FingerQuery &query, FingerQuery::Kind kind, const QString &host,
                       const QString &user, quint16 port)
{
    query.start(kind, host, user, FingerQuery::target(kind, host, port));
}

static QueryRun runQuery(FingerQuery::Kind kind, const QString &host, quint16 port,
                         const QString &user = QStringLiteral("bob"))
{
    ClientSocket socket;
    socket.setTimeouts(2s, 1s);
    FingerQuery query(&socket);
    QueryRun run;
    QObject::connect(&query, &FingerQuery::statusChanged,
                     [&](const QString &text) { run.statuses << text; });
    QObject::connect(&query, &FingerQuery::textArrived,
                     [&](const ArrivedText &text) { run.shown += text.toString(); });
    QObject::connect(&query, &FingerQuery::failed, [&](const QString &line) {
        run.reasons << line;
        run.shownBeforeReason = run.shown.size();
    });
    QSignalSpy finished(&query, &FingerQuery::finished);
    startQuery(query, kind, host, user, port);
    if (!finished.wait(10000))
        return run;
    QTest::qWait(0); // nothing more may come after the end
    run.finishedOnce = finished.size() == 1 && !query.isRunning();
    return run;
}

// clang-format off
void TestFingerQuery::statusSequence_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("target"); // "server", "closed" or "none"
    QTest::addColumn<QStringList>("statuses");

    const QString ready = QStringLiteral("Finger Wumble Finger Client 1.0");
    QTest::newRow("answered")
        << int(FingerQuery::Kind::Short) << "127.0.0.1" << "server"
        << QStringList{"Connecting to 127.0.0.1", "Connected to 127.0.0.1", ready};
    // The first status repeats the host as typed, which gives two blanks after "to"; the second
    // uses the trimmed host that was connected to.
    QTest::newRow("short-trims-blanks")
        << int(FingerQuery::Kind::Short) << " 127.0.0.1 " << "server"
        << QStringList{"Connecting to  127.0.0.1 ", "Connected to 127.0.0.1", ready};
    QTest::newRow("refused")
        << int(FingerQuery::Kind::Short) << "127.0.0.1" << "closed"
        << QStringList{"Connecting to 127.0.0.1", "Error trying to connect to 127.0.0.1"};
    // The top-level name "invalid" is reserved and never resolves, so this row does not depend on
    // the network it runs in.
    QTest::newRow("unresolvable")
        << int(FingerQuery::Kind::Long) << "no-such-host.invalid" << "closed"
        << QStringList{"Connecting to no-such-host.invalid",
                       "Error trying to connect to no-such-host.invalid"};
    const QString longHost(300, QLatin1Char('a'));
    QTest::newRow("300-character-host")
        << int(FingerQuery::Kind::Short) << longHost << "closed"
        << QStringList{"Connecting to " + longHost, "Error trying to connect to " + longHost};
    QTest::newRow("blank-inside-host")
        << int(FingerQuery::Kind::Short) << "local host" << "closed"
        << QStringList{"Connecting to local host", "Error trying to connect to local host"};
}
// clang-format on

void TestFingerQuery::statusSequence()
{
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(QString, target);
    QFETCH(QStringList, statuses);

    AnsweringServer server({"hello\r\n"});
    QVERIFY(server.listen());
    // Any target other than "server" gets a port from closedLoopbackPort(); the server listens in
    // each row but is then not contacted.
    const quint16 port = target == QLatin1String("server") ? server.port() : closedLoopbackPort();

    const QueryRun run = runQuery(FingerQuery::Kind(kind), host, port);
    QCOMPARE(run.statuses, statuses);
    QVERIFY(run.finishedOnce);
    // Only an answered query ends with the ready text, so the expected statuses themselves tell
    // whether bytes sent and text shown are to be checked.
    if (statuses.last().startsWith(QLatin1String("Finger Wumble"))) {
        QCOMPARE(server.received, QByteArray("bob\r\n"));
        QCOMPARE(run.shown, QStringLiteral("hello\r\n"));
    }
}

void TestFingerQuery::answerShownInArrivalOrder()
{
    // A CR LF split between two arrivals shows as the CR LF it is, and an LF that ends an
    // arrival but not the answer stays an LF: the text is that of the answer in one piece.
    AnsweringServer server({"one\r", "\n", "two\nthree\n", "four"});
    QVERIFY(server.listen());
    const QueryRun run = runQuery(FingerQuery::Kind::Long, QStringLiteral("127.0.0.1"),
                                  server.port(), longFormQuery(QString()));
    QCOMPARE(server.received, QByteArray("/w \r\n"));
    QCOMPARE(run.shown, QStringLiteral("one\r\ntwo\nthree\nfour"));
}

// Plain ASCII arrivals are handed on as their bytes, the others decoded; where the two meet, the
// text is the same as if all had been decoded, a sequence held back from one arrival included.
// clang-format off
void TestFingerQuery::plainAsciiArrivalsMeetDecodedOnes_data()
{
    QTest::addColumn<QByteArrayList>("arrivals");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("plainAsciiHandedOn");

    QTest::newRow("held-byte-then-plain")
        << QByteArrayList{"x\xe2", "abc"} << QString::fromLatin1("x\xe2" "abc") << false;
    QTest::newRow("held-sequence-completed")
        << QByteArrayList{"caf\xc3", "\xa9\r\n", "ok\r\n"} << QString::fromUtf8("caf\u00e9\r\nok\r\n") << true;
    QTest::newRow("plain-decoded-plain")
        << QByteArrayList{"one\r\n", "\x1b[0m\r\n", "two\tthree\r\n"} << "one\r\n^[[0m\r\ntwo\tthree\r\n" << true;
}
// clang-format on

void TestFingerQuery::plainAsciiArrivalsMeetDecodedOnes()
{
    QFETCH(QByteArrayList, arrivals);
    QFETCH(QString, shown);
    QFETCH(bool, plainAsciiHandedOn);
    AnsweringServer server(arrivals);
    QVERIFY(server.listen());
    ClientSocket socket;
    FingerQuery query(&socket);
    QString text;
    bool sawPlainAscii = false;
    connect(&query, &FingerQuery::textArrived, this, [&](const ArrivedText &piece) {
        sawPlainAscii = sawPlainAscii || piece.isPlainAscii();
        text += piece.toString();
    });
    QSignalSpy finished(&query, &FingerQuery::finished);
    startQuery(query, FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), QString(),
               server.port());
    QVERIFY(finished.wait(10000));
    QCOMPARE(text, shown);
    QCOMPARE(query.answerCharacters(), shown.size());
    QCOMPARE(sawPlainAscii, plainAsciiHandedOn);
}

// A server that resets the connection cut the answer short: the query ends as an error, and
// what arrived before the reset stays shown.
// A failed query names the system's reason once, after every byte that arrived; an answered
// or cancelled one names none.
void TestFingerQuery::failureNamesItsReason_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("peer"); // "closed", "reset", "silent" or "answering"
    // Empty means that no reason may be reported at all.
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused") << "127.0.0.1"
                             << "closed"
                             << "[Connection refused]";
    QTest::newRow("unknown-host") << "no-such-host.invalid"
                                  << "closed"
                                  << "[Host name not found]";
    QTest::newRow("reset-inside-a-line") << "127.0.0.1"
                                         << "reset"
                                         << "[Connection reset by peer]";
    QTest::newRow("silent-server") << "127.0.0.1"
                                   << "silent"
                                   << "[Timed out]";
    QTest::newRow("answered") << "127.0.0.1"
                              << "answering"
                              << "";
}

void TestFingerQuery::failureNamesItsReason()
{
    QFETCH(QString, host);
    QFETCH(QString, peer);
    QFETCH(QString, reason);
    AnsweringServer server({"Plan: half a li"});
    server.setSilent(peer == QLatin1String("silent"));
    if (peer == QLatin1String("reset"))
        server.setEnding(AnsweringServer::Ending::Reset);
    QVERIFY(server.listen());
    const quint16 port = peer == QLatin1String("closed") ? closedLoopbackPort() : server.port();

    const QueryRun run = runQuery(FingerQuery::Kind::Short, host, port);
    QVERIFY(run.finishedOnce);
    // The empty reason becomes an empty list, not a list with one empty string, so an answered
    // query that reports a blank reason fails.
    QCOMPARE(run.reasons, reason.isEmpty() ? QStringList() : QStringList {reason});
    // Equal sizes show that no text came after the reason. For a refused connection both are 0.
    if (!reason.isEmpty())
        QCOMPARE(run.shownBeforeReason, run.shown.size());
    if (peer == QLatin1String("reset"))
        QCOMPARE(run.shown, QStringLiteral("Plan: half a li"));
}

void TestFingerQuery::resetEndsAsAnError_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QString>("shown");
    QTest::newRow("after-part-of-a-line")
        << QByteArrayList {"Login: bob\r\nPlan: half a li"} << "Login: bob\r\nPlan: half a li";
    // The reset must also bring out the held C3: no byte will complete it, so it shows as a
    // Latin-1 character.
    QTest::newRow("inside-a-character")
        << QByteArrayList {"caf\xc3"} << QString::fromLatin1("caf\xc3");
    QTest::newRow("before-any-data") << QByteArrayList {} << "";
}

void TestFingerQuery::resetEndsAsAnError()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, shown);
    AnsweringServer server(pieces);
    server.setEnding(AnsweringServer::Ending::Reset);
    QVERIFY(server.listen());
    const QueryRun run =
        runQuery(FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), server.port());
    // The outer parentheses are needed because QCOMPARE is a macro: the commas inside the braces
    // would otherwise split the list into several arguments.
    QCOMPARE(run.statuses, (QStringList {"Connecting to 127.0.0.1", "Connected to 127.0.0.1",
                                         "Error trying to connect to 127.0.0.1"}));
    QCOMPARE(run.shown, shown);
    QVERIFY(run.finishedOnce);
}

// An IPv6 address in brackets, as in a URL, connects to the address inside; the texts keep
// the host as typed.
// clang-format off
void TestFingerQuery::bracketedIpv6Literal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("connectedTo"); // empty when the host must not connect

    QTest::newRow("short") << int(FingerQuery::Kind::Short) << "[::1]" << "[::1]";
    QTest::newRow("short-trims-blanks") << int(FingerQuery::Kind::Short) << " [::1] " << "[::1]";
    QTest::newRow("long") << int(FingerQuery::Kind::Long) << "[::1]" << "[::1]";
    QTest::newRow("long-form-address") << int(FingerQuery::Kind::Short)
                                       << "[0:0:0:0:0:0:0:1]" << "[0:0:0:0:0:0:0:1]";
    // Brackets count only as a pair around an IPv6 address. This row and the next must fail
    // without reaching the server.
    QTest::newRow("unclosed") << int(FingerQuery::Kind::Short) << "[::1" << "";
    QTest::newRow("ipv4-in-brackets") << int(FingerQuery::Kind::Short) << "[127.0.0.1]" << "";
}
// clang-format on

void TestFingerQuery::bracketedIpv6Literal()
{
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(QString, connectedTo);

    AnsweringServer server({"hello\r\n"});
    if (!server.listen(QHostAddress::LocalHostIPv6))
        QSKIP("this machine has no IPv6 loopback");
    // Rows that must not connect get the live port too, so "[::1" fails because of its form and
    // not because nobody listens there.
    const QueryRun run = runQuery(FingerQuery::Kind(kind), host, server.port());
    if (connectedTo.isEmpty()) {
        QCOMPARE(run.statuses,
                 (QStringList {"Connecting to " + host, "Error trying to connect to " + host}));
    } else {
        QCOMPARE(run.statuses, (QStringList {"Connecting to " + host, "Connected to " + connectedTo,
                                             "Finger Wumble Finger Client 1.0"}));
        QCOMPARE(run.shown, QStringLiteral("hello\r\n"));
    }
    QVERIFY(run.finishedOnce);
}

// A port after the host takes the place of the default port, and every status keeps the host as
// typed, port and all; a port that is unclear sends nothing anywhere. "%1" in a host stands for
// the test server's port, which the default port never is.
// clang-format off
void TestFingerQuery::portAfterTheHost_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QStringList>("statuses");

    const int s = int(FingerQuery::Kind::Short);
    const int l = int(FingerQuery::Kind::Long);
    const QString ready = QStringLiteral("Finger Wumble Finger Client 1.0");
    // The port is known only once the server listens, so the rows carry "%1" in both host and
    // statuses, and the test fills it in.
    QTest::newRow("ipv4") << s << "127.0.0.1:%1" << false
                          << QStringList{"Connecting to 127.0.0.1:%1", "Connected to 127.0.0.1:%1",
                                         ready};
    // The port is read as decimal whatever zeros precede it: with port 40123 the host ends in
    // ":040123" and still reaches 40123, while the statuses keep the zero.
    QTest::newRow("leading-zero") << l << "127.0.0.1:0%1" << false
                                  << QStringList{"Connecting to 127.0.0.1:0%1",
                                                 "Connected to 127.0.0.1:0%1", ready};
    QTest::newRow("short-trims-blanks") << s << " 127.0.0.1:%1 " << false
                                        << QStringList{"Connecting to  127.0.0.1:%1 ",
                                                       "Connected to 127.0.0.1:%1", ready};
    QTest::newRow("name") << s << "localhost:%1" << false
                          << QStringList{"Connecting to localhost:%1", "Connected to localhost:%1",
                                         ready};
    QTest::newRow("ipv6") << s << "[::1]:%1" << true
                          << QStringList{"Connecting to [::1]:%1", "Connected to [::1]:%1", ready};
    // The long finger takes the host as typed: a blank after the port is text after it.
    QTest::newRow("long-keeps-blanks") << l << "127.0.0.1:%1 " << false
                                       << QStringList{"\"127.0.0.1:%1 \" has text after its "
                                                      "port: \" \""};
    // A rejected port gives one status, the explanation; no "Connecting to" comes before it.
    QTest::newRow("port-0") << s << "127.0.0.1:0" << false
                            << QStringList{"\"127.0.0.1:0\" names port 0: a port is a number "
                                           "from 1 to 65535"};
}
// clang-format on

void TestFingerQuery::portAfterTheHost()
{
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(bool, ipv6);
    QFETCH(QStringList, statuses);

    AnsweringServer server({"hello\r\n"});
    if (!server.listen(ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost))
        QSKIP("this machine has no IPv6 loopback");
    const QString port = QString::number(server.port());
    for (QString &status : statuses)
        status.replace(QLatin1String("%1"), port);

    // The default port passed here is a closed one, so an answer proves that the port came from
    // the host text.
    const QueryRun run =
        runQuery(FingerQuery::Kind(kind), QString(host).replace(QLatin1String("%1"), port),
                 closedLoopbackPort());
    QCOMPARE(run.statuses, statuses);
    QVERIFY(run.finishedOnce);
    const bool answered = statuses.last() == QLatin1String("Finger Wumble Finger Client 1.0");
    // For a rejected port the server must have received nothing, not even an empty query line.
    QCOMPARE(server.received, answered ? QByteArray("bob\r\n") : QByteArray());
    QCOMPARE(run.shown, answered ? QStringLiteral("hello\r\n") : QString());
}

// Direction overrides from a server would turn text around on screen: they show as their code
// points, also when one arrives in two pieces.
// clang-format off
void TestFingerQuery::bidiControlsShownVisibly()
{
    // E2 80 AE is U+202E, right-to-left override. Obeyed by the display, it would turn "fdp.exe"
    // around and the name would read "reportexe.pdf".
    AnsweringServer server({"report\xe2\x80", "\xae" "fdp.exe\r\n"});
    QVERIFY(server.listen());
    const QueryRun run = runQuery(FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"),
                                  server.port());
    QCOMPARE(run.shown, QStringLiteral("report<U+202E>fdp.exe\r\n"));
    QVERIFY(run.finishedOnce);
}
// clang-format on

void TestFingerQuery::everyAddressOfAHostIsTried_data()
{
    QTest::addColumn<QHostAddress>("listenOn");
    QTest::newRow("ipv4-only") << QHostAddress(QHostAddress::LocalHost);
    QTest::newRow("ipv6-only") << QHostAddress(QHostAddress::LocalHostIPv6);
}

// A name with an address of each family, where only one takes the connection: whichever comes
// first, the query reaches the server.
void TestFingerQuery::everyAddressOfAHostIsTried()
{
    QFETCH(QHostAddress, listenOn);
    const QList<QHostAddress> addresses =
        QHostInfo::fromName(QStringLiteral("localhost")).addresses();
    // The test means something only if the name gives both addresses: one of them then refuses the
    // connection, and the query has to go on to the other.
    if (!addresses.contains(QHostAddress(QHostAddress::LocalHost))
        || !addresses.contains(QHostAddress(QHostAddress::LocalHostIPv6)))
        QSKIP("localhost does not name both loopback addresses on this machine");
    AnsweringServer server({"hello\r\n"});
    if (!server.listen(listenOn))
        QSKIP("this machine has no loopback of that family");
    const QueryRun run =
        runQuery(FingerQuery::Kind::Short, QStringLiteral("localhost"), server.port());
    // The refused address leaves no trace: no error status and no second "Connecting to" may
    // appear between the two.
    QCOMPARE(run.statuses, (QStringList {"Connecting to localhost", "Connected to localhost",
                                         "Finger Wumble Finger Client 1.0"}));
    QCOMPARE(run.shown, QStringLiteral("hello\r\n"));
}

void TestFingerQuery::silentServerTimesOut()
{
    AnsweringServer server({});
    server.setSilent(true);
    QVERIFY(server.listen());
    const QueryRun run =
        runQuery(FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), server.port());
    // Only the last status is compared, since the wording of the end is what sets a time-out apart
    // from a refused connection.
    QCOMPARE(run.statuses.last(), QStringLiteral("Timed out trying to connect to 127.0.0.1"));
    QVERIFY(run.finishedOnce);
}

// The status names the host as typed, whatever it holds: a scope number such as "%2" is part of
// the address, not a place for the byte count.
void TestFingerQuery::endlessAnswerIsCut_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QHostAddress>("listenOn");

    QTest::newRow("ipv4") << QStringLiteral("127.0.0.1") << QHostAddress(QHostAddress::LocalHost);
    // If the status were built by filling numbered places one after another, the "%2" of the host
    // could be replaced by the byte count.
    QTest::newRow("ipv6-with-scope")
        << QStringLiteral("::1%2") << QHostAddress(QHostAddress::LocalHostIPv6);
}

void TestFingerQuery::endlessAnswerIsCut()
{
    QFETCH(QString, host);
    QFETCH(QHostAddress, listenOn);

    AnsweringServer server({QByteArray(5000, 'x'), QByteArray(5000, 'y')});
    QVERIFY(server.listen(listenOn));
    ClientSocket socket;
    FingerQuery query(&socket);
    query.setAnswerLimit(6000);
    QString shown;
    QString status;
    connect(&query, &FingerQuery::textArrived, this,
            [&](const ArrivedText &text) { shown += text.toString(); });
    connect(&query, &FingerQuery::statusChanged, this, [&](const QString &text) { status = text; });
    QSignalSpy finished(&query, &FingerQuery::finished);
    startQuery(query, FingerQuery::Kind::Short, host, QString(), server.port());
    QVERIFY(finished.wait(10000));
    QCOMPARE(shown, QString(5000, u'x') + QString(1000, u'y'));
    QCOMPARE(status,
             QStringLiteral("Answer from ") + host + QStringLiteral(" cut after 6000 bytes"));
}

// The limit counts the characters an answer takes in the pane, not its bytes: a byte shown in
// caret notation takes four. The answer stops at the last byte whose characters still fit, and
// the status names how many bytes were taken.
void TestFingerQuery::answerIsCutByWhatItShows_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("bytesTaken");

    const QByteArray c1(5000, '\x80');
    QTest::newRow("c1-bytes") << QByteArrayList {c1, c1} << 1000
                              << QString(QStringLiteral("M-^@")).repeated(250) << 250;
    QTest::newRow("c1-limit-inside-a-byte")
        << QByteArrayList {c1} << 1002 << QString(QStringLiteral("M-^@")).repeated(250) << 250;
    QTest::newRow("cut-in-second-arrival")
        << QByteArrayList {"\x1b[0m", c1} << 9 << QStringLiteral("^[[0mM-^@") << 5;
    QTest::newRow("two-byte-characters")
        << QByteArrayList {QString(40, QChar(0xe9)).toUtf8()} << 7 << QString(7, QChar(0xe9)) << 14;
    // The cut falls between characters, never inside a UTF-8 sequence.
    QTest::newRow("sequence-left-out-whole")
        << QByteArrayList {"ab\xe2\x82\xac\xe2\x82\xac"} << 3 << QStringLiteral("ab\u20ac") << 5;
    // What stays of a sequence left unfinished at the end of the answer must fit too; one that
    // the next arrival finishes counts as the character it becomes.
    QTest::newRow("unfinished-sequence-counts")
        << QByteArrayList {"ab\xe2\x82"} << 3 << QStringLiteral("ab") << 2;
    // The line-end rule makes the last LF of what is shown a CR LF; that CR counts.
    QTest::newRow("line-end-rule-counts")
        << QByteArrayList {"a\na\na\na\n"} << 4 << QStringLiteral("a\na") << 3;
    QTest::newRow("line-end-rule-fits")
        << QByteArrayList {"a\na\n\x80"} << 5 << QStringLiteral("a\na\r\n") << 4;
}

void TestFingerQuery::answerIsCutByWhatItShows()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QFETCH(int, bytesTaken);

    AnsweringServer server(pieces);
    QVERIFY(server.listen());
    ClientSocket socket;
    FingerQuery query(&socket);
    query.setAnswerLimit(limit);
    QString text;
    QString status;
    connect(&query, &FingerQuery::textArrived, this, [&](const ArrivedText &piece) {
        text += piece.toString();
        QVERIFY(query.answerCharacters() <= limit);
    });
    connect(&query, &FingerQuery::statusChanged, this, [&](const QString &line) { status = line; });
    QSignalSpy finished(&query, &FingerQuery::finished);
    startQuery(query, FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), QString(),
               server.port());
    QVERIFY(finished.wait(10000));
    QCOMPARE(text, shown);
    QCOMPARE(query.answerCharacters(), text.size());
    QCOMPARE(status, QStringLiteral("Answer from 127.0.0.1 cut after %1 bytes").arg(bytesTaken));
}

namespace {

// An answer as the pane gets it: its text, and its styles as runs, "offset:fg/bg/bold".
struct StreamedAnswer
{
    QString text;
    QStringList runs;
    bool cut = false;
    qint64 bytesTaken = 0;
    qint64 characters = 0;
};

StreamedAnswer streamed(const QByteArrayList &arrivals, bool colours, qint64 limit)
{
    AnswerStream stream(limit,
                        colours ? AnswerStream::Colours::Shown : AnswerStream::Colours::AsText);
    StreamedAnswer answer;
    QString last;
    const auto add = [&](const ArrivedText &piece) {
        // Each piece starts plain unless its changes say otherwise, as the pane takes it.
        StyleChanges changes = piece.styleChanges();
        for (qsizetype i = 0; i < piece.size(); ++i) {
            TextStyle style;
            for (const StyleChange &change : changes) {
                if (change.offset <= i)
                    style = change.style;
            }
            const QString shown = QStringLiteral("%1/%2/%3")
                                      .arg(style.foreground, 0, 16)
                                      .arg(style.background, 0, 16)
                                      .arg(style.bold);
            if (shown != last)
                answer.runs << QString::number(answer.text.size() + i) + u':' + shown;
            last = shown;
        }
        answer.text += piece.toString();
    };
    for (const QByteArray &arrival : arrivals)
        add(stream.take(arrival));
    add(stream.finish());
    answer.cut = stream.isCut();
    answer.bytesTaken = stream.bytesTaken();
    answer.characters = stream.characters();
    return answer;
}

} // namespace

// However the network cuts an answer, into two arrivals or three, the pane gets what the answer
// in one piece gives: text, colours, where the bound cuts it and how many bytes that took. The
// answer in one piece shows as it always has: only its final LF, when no CR stands before it,
// becomes CR LF.
// clang-format off
void TestFingerQuery::everyCutShowsTheAnswerInOnePiece_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("colours");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown"); // the answer in one piece

    const int none = 1 << 20;
    QTest::newRow("cr-lf-lines") << QByteArray("Login: bob\r\nPlan: one\r\n") << false << none
                                 << "Login: bob\r\nPlan: one\r\n";
    QTest::newRow("lf-lines") << QByteArray("Login: bob\nPlan: one\ntwo\n") << false << none
                              << "Login: bob\nPlan: one\ntwo\r\n";
    QTest::newRow("lone-cr-ends") << QByteArray("a\rb\r") << false << none << "a\rb\r";
    QTest::newRow("mixed-ends") << QByteArray("a\r\n\nb\r\r\nc\n\rd\n") << false << none
                                << "a\r\n\nb\r\r\nc\n\rd\r\n";
    QTest::newRow("lf-after-cr-lf") << QByteArray("a\r\n\n") << false << none << "a\r\n\r\n";
    QTest::newRow("line-ends-only") << QByteArray("\r\n\n\r") << false << none << "\r\n\n\r";
    QTest::newRow("no-line-end") << QByteArray("Plan: none") << false << none << "Plan: none";
    QTest::newRow("utf8-before-lf") << QByteArray("gr\xc3\xbc\xc3\x9f" "e\n") << false << none
                                    << QString::fromUtf8("grüße\r\n");
    QTest::newRow("unfinished-sequence-at-end") << QByteArray("ok\n\xe2\x82") << false << none
                                                << QString::fromLatin1("ok\n\xe2M-^B");
    QTest::newRow("colours") << QByteArray("\x1b[31mLogin:\x1b[0m bob\n\x1b[1mPlan\x1b[m\n")
                             << true << none << "Login: bob\nPlan\r\n";
    QTest::newRow("colour-change-before-lf") << QByteArray("\x1b[32mx\r\x1b[1m\n\x1b[0m") << true
                                             << none << "x\r\n";
    QTest::newRow("colours-off") << QByteArray("\x1b[32mx\n") << false << none << "^[[32mx\r\n";
    // The bound counts the CR the rule adds, and falls on the same byte however it is cut.
    QTest::newRow("bound-after-a-line-end") << QByteArray("Login: bob\n\x80\x80") << false << 12
                                            << "Login: bob\r\n";
    QTest::newRow("bound-inside-a-sequence") << QByteArray("ab\xe2\x82\xac\xe2\x82\xac") << false
                                             << 3 << QString::fromUtf8("ab€");
    QTest::newRow("bound-at-an-unfinished-end") << QByteArray("ab\xe2\x82") << false << 3 << "ab";
    QTest::newRow("bound-with-colours") << QByteArray("\x1b[31mab\ncd") << true << 9 << "ab\nc";
    QTest::newRow("bound-before-a-final-lf") << QByteArray("a\na\na\na\n") << false << 4 << "a\na";
}
// clang-format on

void TestFingerQuery::everyCutShowsTheAnswerInOnePiece()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, colours);
    QFETCH(int, limit);
    QFETCH(QString, shown);

    const StreamedAnswer whole = streamed({answer}, colours, limit);
    QCOMPARE(whole.text, shown);
    QCOMPARE(whole.characters, shown.size());
    const auto same = [&](const QByteArrayList &pieces) {
        const StreamedAnswer cut = streamed(pieces, colours, limit);
        const QByteArray where = pieces.join('|').toPercentEncoding("|");
        QVERIFY2(cut.text == whole.text, where.constData());
        QVERIFY2(cut.runs == whole.runs, where.constData());
        QVERIFY2(cut.cut == whole.cut, where.constData());
        QVERIFY2(cut.bytesTaken == whole.bytesTaken, where.constData());
        QVERIFY2(cut.characters == whole.characters, where.constData());
    };
    const qsizetype size = answer.size();
    for (qsizetype first = 1; first < size; ++first) {
        same({answer.first(first), answer.sliced(first)});
        for (qsizetype second = first + 1; second < size; ++second)
            same(
                {answer.first(first), answer.sliced(first, second - first), answer.sliced(second)});
    }
}

// The line end held back at the end of an arrival is shown when the answer ends, however it
// ends, with the rule applied: the server closes or resets, the answer times out, the user stops
// it, or it reaches the bound.
void TestFingerQuery::heldLineEndShowsHoweverTheAnswerEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("colours");
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QString>("shown");
    const QByteArrayList lf {"Login: bob\n"};
    const QByteArrayList coloured {"\x1b[31mLogin: bob\n"};
    for (const bool colours : {false, true}) {
        const char *suffix = colours ? "-colours" : "";
        const QByteArrayList &pieces = colours ? coloured : lf;
        for (const char *ending : {"close", "reset", "timeout", "cancel"})
            QTest::addRow("%s%s", ending, suffix)
                << QString::fromLatin1(ending) << colours << pieces << "Login: bob\r\n";
        QTest::addRow("bound%s", suffix)
            << "bound" << colours << (pieces + QByteArrayList {"\x80"}) << "Login: bob\r\n";
    }
}

void TestFingerQuery::heldLineEndShowsHoweverTheAnswerEnds()
{
    QFETCH(QString, ending);
    QFETCH(bool, colours);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, shown);
    AnsweringServer server(pieces);
    if (ending == QLatin1String("reset"))
        server.setEnding(AnsweringServer::Ending::Reset);
    else if (ending == QLatin1String("timeout") || ending == QLatin1String("cancel"))
        server.setEnding(AnsweringServer::Ending::Hang);
    QVERIFY(server.listen());
    ClientSocket socket;
    socket.setTimeouts(2s, 1s);
    FingerQuery query(&socket);
    query.setShowColours(colours);
    // The bound falls right after the line end: the CR the rule adds still fits.
    const qint64 sequence = colours ? 5 : 0;
    if (ending == QLatin1String("bound"))
        query.setAnswerLimit(12 + sequence);
    QString text;
    QStringList reasons;
    connect(&query, &FingerQuery::textArrived, this,
            [&](const ArrivedText &piece) { text += piece.toString(); });
    connect(&query, &FingerQuery::failed, this, [&](const QString &line) {
        reasons << line;
        QCOMPARE(text, shown); // the line end comes before the reason
    });
    QSignalSpy finished(&query, &FingerQuery::finished);
    startQuery(query, FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), QString(),
               server.port());
    if (ending == QLatin1String("cancel")) {
        QTRY_COMPARE(text, QStringLiteral("Login: bob"));
        query.cancel();
    }
    QVERIFY(finished.size() == 1 || finished.wait(10000));
    QCOMPARE(text, shown);
    QCOMPARE(query.answerCharacters(), shown.size());
    QCOMPARE(reasons.size(),
             ending == QLatin1String("reset") || ending == QLatin1String("timeout") ? 1 : 0);
    if (ending == QLatin1String("bound"))
        QCOMPARE(query.ending(), FingerQuery::Ending::Cut);
}

// Supplies a main() with a QCoreApplication, whose event loop sockets and signal waits need, and
// no GUI. The moc output is included below because the class with Q_OBJECT is defined in this
// source file, not in a header.
QTEST_GUILESS_MAIN(TestFingerQuery)
#include "tst_fingerquery.moc"
