/*
 * Drives the SMTP client from outside: the date text it can put in a message, the counting of
 * message data, the refusal of bad addresses and the cancelling of a wait. The address test runs a
 * full session against a local test server, in the order connect, sender, new message, recipient,
 * data, end. The cancel test uses a bare listening socket instead and blocks the client on a
 * second thread.
 */
#include "mailtestserver.h"
#include "smtp/rfc5322date.h"
#include "smtp/smtpclient.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimeZone>
#include <QtTest>

#include <thread>

class TestSmtpClient : public QObject
{
    Q_OBJECT

private slots:
    void dateText_data();
    void dateText();
    void writesCountCharacters();
    void unsafeAddressesNeverReachTheServer_data();
    void unsafeAddressesNeverReachTheServer();
    void cancelEndsAWaitAtOnce();
};

void TestSmtpClient::dateText_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");

    const QDate day(2026, 12, 13);
    QTest::newRow("utc") << QDateTime(day, QTime(19, 45, 7), QTimeZone::utc())
                         << "Sun, 13 Dec 2026 19:45:07 +0000";
    QTest::newRow("east") << QDateTime(day, QTime(0, 0), QTimeZone(3600))
                          << "Sun, 13 Dec 2026 00:00:00 +0100";
    // The offset is -(10800 + 1800) = -12600 seconds, which must come out as -0330; the day 4 must
    // be padded to 04.
    QTest::newRow("west-half-hour")
        << QDateTime(QDate(2027, 1, 4), QTime(9, 5, 3), QTimeZone(-(3 * 3600 + 1800)))
        << "Mon, 04 Jan 2027 09:05:03 -0330";
}

void TestSmtpClient::dateText()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);

    // English names whatever the user's language.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString date = rfc5322Date(when);
    // Put back before the comparison, since a failing QCOMPARE returns at once and would leave
    // German set for the tests that follow.
    QLocale::setDefault(saved);
    QCOMPARE(date, text);
}

void TestSmtpClient::writesCountCharacters()
{
    SmtpClient client;
    // The length applies to the next setData() and counts characters, not bytes: 3 keeps "abc" of
    // "abcdef", then 2 keeps two accented letters, which take four bytes in UTF-8. The second
    // write is added to the first, seven bytes in all.
    client.setDataLength(3);
    client.setData(QStringLiteral("abcdef"));
    client.setDataLength(2);
    client.setData(QStringLiteral("\u00e9\u00e8x"));
    QCOMPARE(client.messageData(), QByteArray("abc\xc3\xa9\xc3\xa8"));
    client.newMessage();
    QCOMPARE(client.messageData(), QByteArray());
}

// clang-format off
void TestSmtpClient::unsafeAddressesNeverReachTheServer_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("recipient");

    // The line break inside the address would end the sender's command early and turn the rest
    // into a second command.
    QTest::newRow("sender-crlf") << "me@host.org>\r\nRCPT TO:<other@host.org"
                                 << "you@host.org";
    QTest::newRow("recipient-lf") << "me@host.org" << "you@host.org>\nDATA";
    QTest::newRow("no-recipient") << "me@host.org" << "";
}
// clang-format on

void TestSmtpClient::unsafeAddressesNeverReachTheServer()
{
    QFETCH(QString, sender);
    QFETCH(QString, recipient);

    MailTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    SmtpClient client;
    client.setServerHost(QStringLiteral("127.0.0.1"));
    client.setServerPort(server.port());
    client.setTimeout(std::chrono::seconds(10));
    client.connectToServer();
    QVERIFY2(client.isConnected(), qPrintable(client.errorText()));
    client.setSender(sender);
    client.newMessage();
    client.setRecipient(recipient);
    client.setDataLength(7);
    client.setData(QStringLiteral("hello\r\n"));
    // The setters' outcome is not looked at on the way; the refusal has to show here, as a false
    // result with an error text.
    QVERIFY(!client.endMessage());
    QVERIFY(!client.errorText().isEmpty());
    client.disconnectFromServer();
    QCOMPARE(server.messages().size(), 0);
}

void TestSmtpClient::cancelEndsAWaitAtOnce()
{
    // A server that takes the connection and never greets: the client would wait its full
    // time-out for the greeting.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QSignalSpy accepted(&silent, &QTcpServer::newConnection);

    SmtpClient client;
    client.setServerHost(QStringLiteral("127.0.0.1"));
    client.setServerPort(silent.serverPort());
    // Far longer than the 10 seconds allowed below, so a wait that ends in time was ended by
    // cancel() and not by the time-out.
    client.setTimeout(std::chrono::seconds(120));
    // Atomic because the worker writes it while the test's thread polls it.
    std::atomic_bool done {false};
    std::thread worker([&] {
        client.connectToServer();
        done = true;
    });
    // The signal comes from this thread's event loop, which runs inside wait(). The result is kept
    // and checked only after the join, because leaving the function here would destroy a thread
    // still joinable and end the whole process.
    const bool reached = accepted.wait(10000);
    client.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
    worker.join();
    QVERIFY(reached);
    QVERIFY(!client.isConnected());
    QVERIFY2(client.errorText().contains(QStringLiteral("cancelled")),
             qPrintable(client.errorText()));
}

QTEST_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
