/*
 * Runs callerLogLine() over a table: callerLine() is called once for each row of callerLine_data()
 * and compares the complete returned string. An empty name and a name with unsuitable characters
 * have the same outcome: the address replaces the whole name, with no cleaned-up remainder of it
 * kept.
 */
#include "server/callerlog.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The pane's line for a caller: its name when the name is a plain host name, else its address.
class TestCallerLog : public QObject
{
    Q_OBJECT

private slots:
    void callerLine_data();
    void callerLine();
};

void TestCallerLog::callerLine_data()
{
    QTest::addColumn<QString>("peerName");
    QTest::addColumn<QString>("peerAddress");
    QTest::addColumn<QString>("line");

    QTest::newRow("name") << u"host-1.example.org"_s << u"192.0.2.1"_s
                          << u"Being fingered by host-1.example.org"_s;
    QTest::newRow("no-name") << u""_s << u"192.0.2.1"_s << u"Being fingered by 192.0.2.1"_s;
    QTest::newRow("ipv6") << u""_s << u"2001:db8::1"_s << u"Being fingered by 2001:db8::1"_s;
    // Shown as is, this name would break the entry in two and its second half would pass for a
    // separate line of the log.
    QTest::newRow("name-with-line-end")
        << u"evil\r\nFinger Server Ready!"_s << u"192.0.2.1"_s << u"Being fingered by 192.0.2.1"_s;
    QTest::newRow("name-with-control")
        << u"a\x1b[2Jb"_s << u"192.0.2.1"_s << u"Being fingered by 192.0.2.1"_s;
    QTest::newRow("name-with-space")
        << u"a b"_s << u"192.0.2.1"_s << u"Being fingered by 192.0.2.1"_s;
    // A letter outside ASCII is enough to make the name unfit, even though it is printable.
    QTest::newRow("non-ascii-name")
        << u"h\u00f6st"_s << u"192.0.2.1"_s << u"Being fingered by 192.0.2.1"_s;
}

void TestCallerLog::callerLine()
{
    QFETCH(QString, peerName);
    QFETCH(QString, peerAddress);
    QFETCH(QString, line);
    QCOMPARE(callerLogLine(peerName, peerAddress), line);
}

QTEST_GUILESS_MAIN(TestCallerLog)
#include "tst_callerlog.moc"
