#include "gui/startupnotification.h"

#include <QTest>

// The message that ends a launcher's startup sequence, as launchers read it.
class TestStartupNotification : public QObject
{
    Q_OBJECT

private slots:
    void removeMessage_data();
    void removeMessage();
};

void TestStartupNotification::removeMessage_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("plain") << QByteArray("xfce4-panel-1234-desk-finger-wumble-0_TIME5781")
                           << QByteArray(
                                  "remove: ID=xfce4-panel-1234-desk-finger-wumble-0_TIME5781");
    // A value with a space, a quote or a backslash is quoted, the last two escaped.
    QTest::newRow("space") << QByteArray("Finger Wumble_TIME1")
                           << QByteArray("remove: ID=\"Finger Wumble_TIME1\"");
    QTest::newRow("quote") << QByteArray("a\"b") << QByteArray("remove: ID=\"a\\\"b\"");
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("remove: ID=\"a\\\\b\"");
}

void TestStartupNotification::removeMessage()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, message);
    QCOMPARE(startupRemoveMessage(id), message);
}

QTEST_GUILESS_MAIN(TestStartupNotification)
#include "tst_startupnotification.moc"
