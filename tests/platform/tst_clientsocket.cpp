#include "platform/clientsocket.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The finger client's socket, below the query's rules: arrivals as the owner sees them.
class TestClientSocket : public QObject
{
    Q_OBJECT

private slots:
    void arrivalsKeepOrderAndBound_data();
    void arrivalsKeepOrderAndBound();
};

void TestClientSocket::arrivalsKeepOrderAndBound_data()
{
    QTest::addColumn<qint64>("bufferSize");
    QTest::addColumn<qint64>("readPerArrival");
    QTest::addColumn<bool>("readLater");
    QTest::newRow("owner-reads-all") << qint64(4096) << qint64(4096) << false;
    // An owner that leaves part of an arrival unread gets the rest before anything newer.
    QTest::newRow("owner-reads-part") << qint64(4096) << qint64(1000) << false;
    // One that reads after its handler has returned holds the socket back until it reads; the
    // server then stays quiet until all has come, so only the socket itself can bring on what
    // it read ahead.
    QTest::newRow("owner-reads-later") << qint64(4096) << qint64(4096) << true;
    QTest::newRow("unbounded") << qint64(0) << qint64(1 << 20) << false;
}

void TestClientSocket::arrivalsKeepOrderAndBound()
{
    QFETCH(qint64, bufferSize);
    QFETCH(qint64, readPerArrival);
    QFETCH(bool, readLater);

    QByteArray answer;
    for (int i = 0; answer.size() < 300 * 1024; ++i)
        answer += QByteArray::number(i) + ' ';
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *caller = nullptr;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        caller = server.nextPendingConnection();
        caller->write(answer); // far more than one read takes, in one go
        if (!readLater)
            caller->disconnectFromHost();
    });

    ClientSocket socket;
    socket.setReadBufferSize(bufferSize);
    QByteArray received;
    qint64 largestArrival = 0;
    bool ended = false;
    const auto take = [&] {
        received += socket.read(readPerArrival);
        if (readLater && received.size() == answer.size())
            caller->disconnectFromHost();
    };
    connect(&socket, &ClientSocket::readyRead, this, [&] {
        largestArrival = qMax(largestArrival, socket.bytesAvailable());
        if (readLater)
            QTimer::singleShot(1, this, take);
        else
            take();
    });
    connect(&socket, &ClientSocket::disconnected, this, [&] {
        received += socket.readAll(); // what is left stays readable at the end
        ended = true;
    });
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());

    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    QCOMPARE(received.size(), answer.size());
    QVERIFY(received == answer);
    if (bufferSize > 0)
        QCOMPARE_LE(largestArrival, bufferSize);
}

QTEST_MAIN(TestClientSocket)
#include "tst_clientsocket.moc"
