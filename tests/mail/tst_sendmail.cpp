#include "mail/maillayout.h"
#include "mail/maker.h"
#include "mail/sendmail.h"
#include "mailtestserver.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

const QString Sender = QStringLiteral("reader@example.org");
const QString Subject = QStringLiteral("I'm using Finger Wumble!");
const QString CrLf = QStringLiteral("\r\n");

// A message text of exactly n characters in lines of CR LF, with a line break placed so that
// the first body piece ends between its CR and its LF.
QString messageText(int n, QChar letter = QLatin1Char('a'))
{
    QString text;
    for (int i = 0; i < n; ++i) {
        // Lines are 62 letters plus CR LF. A CR is never placed on the last position, so every CR
        // gets its LF. The body starts with two characters of its own, so index 1021 here is index
        // 1023 there, the last place in a piece of 1024, and the LF opens the next piece. The
        // letters run through 26 code points from the given one.
        if (i > 0 && text.at(i - 1) == QLatin1Char('\r'))
            text += QLatin1Char('\n');
        else if ((i % 64 == 62 || i == 1021) && i < n - 1)
            text += QLatin1Char('\r');
        else
            text += QChar(letter.unicode() + i % 26);
    }
    return text;
}

// The message as the server must receive it, for the Date line the server saw.
QByteArray expectedMessage(const QString &dateLine, const QString &text)
{
    // The To line names the maker whatever the envelope says. Of the three CR LF after X-Mailer,
    // the first ends that header, the second is the empty line that ends the headers and the third
    // opens the body.
    return (QStringLiteral("From: ") + Sender + CrLf + QStringLiteral("To: ") + makerMailbox()
            + CrLf + dateLine + QStringLiteral("Subject: ") + Subject + CrLf
            + QStringLiteral("X-Mailer: Finger Wumble 1.0 build 191296") + CrLf + CrLf + CrLf + text
            + CrLf)
        .toUtf8();
}

QString receivedDateLine(const QByteArray &message)
{
    // Compiled once for all calls. The multiline option lets ^ match at the start of any line,
    // since Date is not the first header. Without a match the captured text is empty, which
    // callers can test for.
    static const QRegularExpression date(
        QStringLiteral(
            "^Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|"
            "Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\\r\\n"),
        QRegularExpression::MultilineOption);
    return date.match(QString::fromUtf8(message)).captured(0);
}

// The limit can be chosen so that tests which wait for it to expire take a second or two, while
// others get a generous one.
MailServer loopback(quint16 port, int timeoutSeconds = 10)
{
    MailServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    server.timeout = std::chrono::seconds(timeoutSeconds);
    return server;
}

struct SendResult
{
    bool finished = false;
    bool delivered = false;
    QStringList failures; // what the sender reported for the user
    QStringList details;  // what it gave beside each
};

SendResult sendMail(const MailServer &server, const QString &text,
                    const QString &recipient = makerMailbox())
{
    SendMail mail(server);
    QSignalSpy failed(&mail, &SendMail::failed);
    QSignalSpy finished(&mail, &SendMail::finished);
    mail.start(recipient, Sender, Subject, text + CrLf);
    SendResult result;
    result.finished = finished.wait(30000);
    if (result.finished)
        result.delivered = finished.first().first().toBool();
    for (const QList<QVariant> &arguments : std::as_const(failed)) {
        result.failures << arguments.at(0).toString();
        result.details << arguments.at(1).toString();
    }
    return result;
}

} // namespace

class TestSendMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void receivedByteForByte_data();
    void receivedByteForByte();
    void dotLinesArriveIntact_data();
    void dotLinesArriveIntact();
    void toLineNamesTheMakerWhateverTheRecipient();
    void unreachableServerFailsOnceAndSendsNothing_data();
    void unreachableServerFailsOnceAndSendsNothing();
    void failureAfterConnectingIsReported_data();
    void failureAfterConnectingIsReported();
    void offeredStartTlsIsTakenUp();
    void destroyedWhileSendingGivesUp();

private:
    std::unique_ptr<MailTestServer> capture;
};

void TestSendMail::initTestCase()
{
    capture = std::make_unique<MailTestServer>();
    QVERIFY2(capture->start(), qPrintable(capture->errorString()));
}

void TestSendMail::receivedByteForByte_data()
{
    QTest::addColumn<QString>("text");
    // Expected lengths of the pieces the body is cut into, counting the CR LF before and the one
    // after the text: 2 characters make a piece of 6.
    QTest::addColumn<QList<int>>("pieces");

    QTest::newRow("2-chars") << messageText(2) << QList<int> {6};
    QTest::newRow("1019-chars") << messageText(1019) << QList<int> {1023};
    // 1020 and 4 fill a piece of 1024 exactly, and an empty piece must follow. One character less
    // gives a single piece of 1023 and none after it.
    QTest::newRow("1020-chars") << messageText(1020) << QList<int> {1024, 0};
    // 2045 and 4 make 2049, which is two full pieces and one of a single character.
    QTest::newRow("2045-chars-crlf-split") << messageText(2045) << QList<int> {1024, 1024, 1};
    // Pieces are counted in characters, not in the bytes they become on the wire.
    QTest::newRow("1020-chars-accented") << messageText(1020, QChar(0xE0)) << QList<int> {1024, 0};
    // A character outside the BMP takes two code units; wherever the cut between the first two
    // pieces falls, before it, through it or after it, the server receives it whole.
    const QString astral = QString::fromUtf8("\xF0\x9F\x98\x80");
    // With the opening CR LF the character starts at index 1021 to 1025 of the body. At 1021 it
    // ends inside the first piece, at 1023 its halves fall on both sides of the cut, and from 1024
    // on it belongs to the second.
    for (int at = 1019; at <= 1023; ++at) {
        const QString text = messageText(at) + astral + QStringLiteral("tail");
        // For at = 1019 the text has 1019 + 2 + 4 = 1025 units, so 1025 + 4 - 1024 leaves 5.
        const int rest = int(text.size()) + 4 - 1024; // CR LF before and after the text
        QTest::addRow("astral-at-%d", at) << text << QList<int> {1024, rest};
    }
}

void TestSendMail::receivedByteForByte()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, pieces);

    QList<int> pieceLengths;
    // The cutting is checked directly, on the same string that sendMail() hands over, because the
    // received message no longer shows where the cuts were.
    for (const QString &piece : mailBodyPieces(text + CrLf))
        pieceLengths.append(int(piece.size()));
    QCOMPARE(pieceLengths, pieces);

    const qsizetype before = capture->messages().size();
    const SendResult result = sendMail(loopback(capture->port()), text);
    QVERIFY(result.finished);
    QVERIFY2(result.delivered, qPrintable(result.failures.value(0)));
    QCOMPARE(result.failures.size(), 0);

    const QList<QByteArray> messages = capture->messages();
    QCOMPARE(messages.size(), before + 1);
    const QByteArray received = messages.last();
    // The time of sending cannot be known beforehand, so the Date line is checked for its form and
    // then copied into the expected message.
    const QString dateLine = receivedDateLine(received);
    QVERIFY2(!dateLine.isEmpty(), received.left(300).constData());
    QCOMPARE(received, expectedMessage(dateLine, text));
    QCOMPARE(capture->envelope(int(before)), (QStringList {Sender, makerMailbox()}));
}

// In SMTP a line with a lone dot ends the message, so a client doubles a leading dot and the
// server removes it again. These texts would arrive shortened or cut off if either step were
// missing.
void TestSendMail::dotLinesArriveIntact_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("lone-dot-line") << QStringLiteral("first\r\n.\r\nlast");
    QTest::newRow("message-is-a-dot") << QStringLiteral(".");
    QTest::newRow("two-dots") << QStringLiteral("..\r\n...");
    QTest::newRow("dot-then-text") << QStringLiteral(".signature follows\r\n. \r\n.x");
}

void TestSendMail::dotLinesArriveIntact()
{
    QFETCH(QString, text);

    const qsizetype before = capture->messages().size();
    const SendResult result = sendMail(loopback(capture->port()), text);
    QVERIFY(result.finished);
    QVERIFY(result.delivered);

    const QList<QByteArray> messages = capture->messages();
    QCOMPARE(messages.size(), before + 1);
    QCOMPARE(messages.last(), expectedMessage(receivedDateLine(messages.last()), text));
}

void TestSendMail::toLineNamesTheMakerWhateverTheRecipient()
{
    // Goes into the envelope only: the server must be told this recipient, but the message itself
    // must not mention it.
    const QString elsewhere = QStringLiteral("someone.else@example.net");
    const qsizetype before = capture->messages().size();
    const SendResult result =
        sendMail(loopback(capture->port()), QStringLiteral("hello"), elsewhere);
    QVERIFY(result.delivered);

    const QList<QByteArray> messages = capture->messages();
    QCOMPARE(messages.size(), before + 1);
    // The CR LF in front makes sure that a header line starts here, not some text that merely
    // contains "To: ".
    QVERIFY(messages.last().contains(("\r\nTo: " + makerMailbox() + "\r\n").toUtf8()));
    QVERIFY(!messages.last().contains(elsewhere.toUtf8()));
    QCOMPARE(capture->envelope(int(before)), (QStringList {Sender, elsewhere}));
}

void TestSendMail::unreachableServerFailsOnceAndSendsNothing_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("reason"); // the mail library's, in the details

    QTest::newRow("nothing-listening") << false << "The mail server could not be reached.";
    QTest::newRow("server-never-greets") << true << "The mail server did not answer in time.";
}

// The box's text stays the same; its details say which server and port were tried and why
// the mail library gave up.
void TestSendMail::unreachableServerFailsOnceAndSendsNothing()
{
    QFETCH(bool, listening);
    QFETCH(QString, reason);

    // A server that takes the connection and never says a word, keeping what it is sent.
    QTcpServer silent;
    QByteArray receivedBySilent;
    quint16 port = MailTestServer::unusedPort();
    if (listening) {
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        port = silent.serverPort();
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *caller = silent.nextPendingConnection();
            connect(caller, &QTcpSocket::readyRead, caller,
                    [&, caller] { receivedBySilent += caller->readAll(); });
        });
    }

    const SendResult result = sendMail(loopback(port, 1), QStringLiteral("hello"));
    QVERIFY(result.finished);
    QVERIFY(!result.delivered);
    QCOMPARE(result.failures,
             QStringList {QStringLiteral("Unable to establish connection to SMTP server.")});
    QCOMPARE(result.details.size(), 1);
    const QString details = result.details.first();
    QVERIFY2(details.startsWith(QStringLiteral("Mail server: 127.0.0.1, port %1\nReason: %2")
                                    .arg(QString::number(port), reason)),
             qPrintable(details));
    QCOMPARE(receivedBySilent, QByteArray());
}

void TestSendMail::failureAfterConnectingIsReported_data()
{
    QTest::addColumn<QString>("handler");
    // For the refusals this is the server's own reply; for a lost connection or a time-out there
    // is no reply to quote, and the sender supplies the words.
    QTest::addColumn<QString>("reason");

    QTest::newRow("recipient-refused") << QStringLiteral("RefuseRecipients")
                                       << QStringLiteral("550 5.1.1 No mailbox here by that name");
    QTest::newRow("sender-refused")
        << QStringLiteral("RefuseSenders") << QStringLiteral("553 5.7.1 Sender address rejected");
    QTest::newRow("dropped-after-data")
        << QStringLiteral("DropInData")
        << QStringLiteral("The connection to the mail server was lost.");
    QTest::newRow("message-never-answered")
        << QStringLiteral("HoldData") << QStringLiteral("The mail server did not answer in time.");
}

void TestSendMail::failureAfterConnectingIsReported()
{
    QFETCH(QString, handler);
    QFETCH(QString, reason);

    MailTestServer server(handler);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const SendResult result = sendMail(loopback(server.port(), 2), QStringLiteral("hello"));
    QVERIFY(result.finished);
    QVERIFY(!result.delivered);
    QCOMPARE(result.failures.size(), 1);
    const QString text = result.failures.first();
    QVERIFY2(text.startsWith(QStringLiteral("Your message could not be sent.\n\n")),
             qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(result.details, QStringList {QString()}); // the text says it all
    QCOMPARE(server.messages().size(), 0);
}

void TestSendMail::offeredStartTlsIsTakenUp()
{
    // The server offers STARTTLS with a certificate nobody vouches for: the client must try
    // to secure the session, refuse the certificate, and send nothing in the clear instead.
    MailTestServer server(QStringLiteral("Capture"), true);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const SendResult result = sendMail(loopback(server.port()), QStringLiteral("hello"));
    QVERIFY(result.finished);
    QVERIFY(!result.delivered);
    // A session that could not be secured is reported like a server that could not be reached, not
    // as a message that was refused.
    QCOMPARE(result.failures,
             QStringList {QStringLiteral("Unable to establish connection to SMTP server.")});
    QCOMPARE(server.messages().size(), 0);
}

void TestSendMail::destroyedWhileSendingGivesUp()
{
    // The program may end while a server keeps the mail waiting: the send gives up rather than
    // holding the exit for the server's time-out, and reports nothing to a closing program.
    MailTestServer server(QStringLiteral("HoldData"));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Held by pointer so that it can be destroyed in the middle of the send. The limit of 300
    // seconds is far beyond what the test should take, so a destructor that waited for it would
    // show as a hang.
    auto mail = std::make_unique<SendMail>(loopback(server.port(), 300));
    QSignalSpy ended(mail.get(), &SendMail::transactionEnded);
    QSignalSpy failed(mail.get(), &SendMail::failed);
    mail->start(makerMailbox(), Sender, Subject, QStringLiteral("held\r\n"));
    QVERIFY(mail->isRunning());
    // Also gives the event loop half a second to run, during which no end of the transaction may
    // be announced.
    QVERIFY(!ended.wait(500)); // still held by the server
    mail.reset();
    // The spy keeps its list after the sender is gone, so it can still be read here.
    QCOMPARE(failed.size(), 0);
    server.release();
}

QTEST_MAIN(TestSendMail)
#include "tst_sendmail.moc"
