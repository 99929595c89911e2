#include "profile/fingervalues.h"
#include "profile/profileentries.h"
#include "server/callerlog.h"
#include "server/fingerreply.h"
#include "server/slotpool.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The reply texts, byte for byte, and the small rules around them.
class TestFingerReply : public QObject
{
    Q_OBJECT

private slots:
    void wireBytes_data();
    void wireBytes();
    void bannerIsAddedOnce();
    void dialogForm_data();
    void dialogForm();
    void callerLine_data();
    void callerLine();
    void slotPool_data();
    void slotPool();
};

// What the first caller receives after start-up: start-up form, banner rule, CR LF, UTF-8.
void TestFingerReply::wireBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("homepage");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("nothingStored") << u""_s << u""_s << u""_s << u""_s
                                   << "Finger Wumble Server v1.0\r\n"_ba;
    QTest::newRow("profileWithoutName") << u""_s << u"a@b.c"_s << u"http://x"_s << u"text"_s
                                        << "Finger Wumble Server v1.0\r\n"_ba;
    QTest::newRow("allFour")
        << u"Ann Example"_s << u"ann@example.org"_s << u"http://example.org/"_s
        << u"Plan:\r\nnone"_s
        << "Name: Ann Example\r\nEmail: ann@example.org\r\nWWW: http://example.org/\r\n\r\n"
           "Plan:\r\nnone\r\n\r\nFinger Wumble Server v1.0\r\n"_ba;
    QTest::newRow("nameOnly") << u"Ann"_s << u""_s << u""_s << u""_s
                              << "Name: Ann\r\nEmail: \r\nWWW: \r\n\r\n\r\n\r\n"
                                 "Finger Wumble Server v1.0\r\n"_ba;
    QTest::newRow("bannerInDescription")
        << u"Ann"_s << u"e"_s << u"w"_s << u"runs Finger Wumble Server v1.0 here"_s
        << "Name: Ann\r\nEmail: e\r\nWWW: w\r\n\r\nruns Finger Wumble Server v1.0 here\r\n"_ba;
    QTest::newRow("bannerInOtherCase")
        << u"Ann"_s << u"e"_s << u"w"_s << u"finger wumble server v1.0"_s
        << "Name: Ann\r\nEmail: e\r\nWWW: w\r\n\r\nfinger wumble server v1.0\r\n\r\n"
           "Finger Wumble Server v1.0\r\n"_ba;
    QTest::newRow("nonAsciiAsUtf8")
        << u"Jürgen Ærø"_s << u" "_s << u"  "_s << u"☃\tx"_s
        << "Name: J\xc3\xbcrgen \xc3\x86r\xc3\xb8\r\nEmail:  \r\nWWW:   \r\n\r\n\xe2\x98\x83\tx"
           "\r\n\r\nFinger Wumble Server v1.0\r\n"_ba;
}

void TestFingerReply::wireBytes()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, homepage);
    QFETCH(QString, description);
    QFETCH(QByteArray, wire);

    QString reply;
    if (!name.isEmpty())
        reply = startupReply(name, email, homepage, description);
    applyBanner(reply);
    QCOMPARE(wireReply(reply), wire);
}

void TestFingerReply::bannerIsAddedOnce()
{
    QString reply = startupReply(u"Ann"_s, u"e"_s, u"w"_s, u"d"_s);
    QVERIFY(applyBanner(reply));
    const QString first = reply;
    QVERIFY(!applyBanner(reply));
    QCOMPARE(reply, first);

    QString empty;
    applyBanner(empty);
    QCOMPARE(empty, ServerBanner);
}

// The dialog's OK: the reply it builds and which profile values it changes.
void TestFingerReply::dialogForm_data()
{
    QTest::addColumn<QStringList>("boxes"); // name, e-mail, URL, description
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("profileAfter"); // starting from "old" values

    QTest::newRow("allFourAsStartUpForm")
        << QStringList {u"Ann"_s, u"a@b"_s, u"http://w"_s, u"d\r\ne"_s}
        << startupReply(u"Ann"_s, u"a@b"_s, u"http://w"_s, u"d\r\ne"_s)
        << QStringList {u"Ann"_s, u"a@b"_s, u"http://w"_s, u"d\r\ne"_s};
    QTest::newRow("emptyEmailDropsLineKeepsValue")
        << QStringList {u"Ann"_s, u""_s, u"w"_s, u"d"_s}
        << u"Name: Ann\r\nWWW: w\r\n\r\nd"_s
        << QStringList {u"Ann"_s, u"old mail"_s, u"w"_s, u"d"_s};
    QTest::newRow("spacesOnlyEmailKept")
        << QStringList {u"Ann"_s, u"   "_s, u""_s, u""_s}
        << u"Name: Ann\r\nEmail:    \r\n"_s
        << QStringList {u"Ann"_s, u"   "_s, u"old page"_s, u"old text"_s};
    QTest::newRow("bareHttpWithSpacesDropped")
        << QStringList {u"Ann"_s, u"e"_s, u"  http://  "_s, u"d"_s}
        << u"Name: Ann\r\nEmail: e\r\n\r\nd"_s
        << QStringList {u"Ann"_s, u"e"_s, u"old page"_s, u"d"_s};
    QTest::newRow("urlKeptUntrimmed")
        << QStringList {u"Ann"_s, u"e"_s, u" http://x "_s, u""_s}
        << u"Name: Ann\r\nEmail: e\r\nWWW:  http://x \r\n"_s
        << QStringList {u"Ann"_s, u"e"_s, u" http://x "_s, u"old text"_s};
    QTest::newRow("spacesOnlyDescriptionDropped")
        << QStringList {u"Ann"_s, u"e"_s, u"w"_s, u"    "_s}
        << u"Name: Ann\r\nEmail: e\r\nWWW: w\r\n"_s
        << QStringList {u"Ann"_s, u"e"_s, u"w"_s, u"old text"_s};
    QTest::newRow("lineEndsOnlyDescriptionKept")
        << QStringList {u"Ann"_s, u""_s, u""_s, u"\r\n"_s}
        << u"Name: Ann\r\n\r\n\r\n"_s
        << QStringList {u"Ann"_s, u"old mail"_s, u"old page"_s, u"\r\n"_s};
    QTest::newRow("spacesOnlyNamePasses")
        << QStringList {u" "_s, u""_s, u""_s, u""_s} << u"Name:  \r\n"_s
        << QStringList {u" "_s, u"old mail"_s, u"old page"_s, u"old text"_s};
}

void TestFingerReply::dialogForm()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, reply);
    QFETCH(QStringList, profileAfter);

    FingerValues values;
    values.realName = u"old name"_s;
    values.email = u"old mail"_s;
    values.homepage = u"old page"_s;
    values.description = u"old text"_s;
    values.reply = u"old reply"_s;

    applyProfileEntries({boxes[0], boxes[1], boxes[2], boxes[3]}, values);
    QCOMPARE(values.reply, reply);
    const QStringList profile {values.realName, values.email, values.homepage,
                               values.description};
    QCOMPARE(profile, profileAfter);
}

void TestFingerReply::callerLine_data()
{
    QTest::addColumn<QString>("peerName");
    QTest::addColumn<QString>("peerAddress");
    QTest::addColumn<QString>("line");

    QTest::newRow("name") << u"host-1.example.org"_s << u"192.0.2.1"_s
                          << u"Being fingered by host-1.example.org"_s;
    QTest::newRow("noName") << u""_s << u"192.0.2.1"_s << u"Being fingered by 192.0.2.1"_s;
    QTest::newRow("ipv6") << u""_s << u"2001:db8::1"_s << u"Being fingered by 2001:db8::1"_s;
    QTest::newRow("nameWithLineEnd") << u"evil\r\nFinger Server Ready!"_s << u"192.0.2.1"_s
                                     << u"Being fingered by 192.0.2.1"_s;
    QTest::newRow("nameWithControl") << u"a\x1b[2Jb"_s << u"192.0.2.1"_s
                                     << u"Being fingered by 192.0.2.1"_s;
    QTest::newRow("nameWithSpace") << u"a b"_s << u"192.0.2.1"_s
                                   << u"Being fingered by 192.0.2.1"_s;
    QTest::newRow("nonAsciiName") << u"h\u00f6st"_s << u"192.0.2.1"_s
                                  << u"Being fingered by 192.0.2.1"_s;
}

void TestFingerReply::callerLine()
{
    QFETCH(QString, peerName);
    QFETCH(QString, peerAddress);
    QFETCH(QString, line);
    QCOMPARE(callerLogLine(peerName, peerAddress), line);
}

// A script of pool operations: "t" takes the chosen slot (and checks which), "f<n>" frees
// slot n, "r<n>" releases it. Each step lists the slot count afterwards.
void TestFingerReply::slotPool_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QList<int>>("counts");

    QTest::newRow("oneAfterAnother") << 50 << QStringList {u"t"_s, u"r1"_s, u"t"_s, u"r1"_s}
                                     << QList<int> {1, 1} << QList<int> {1, 0, 1, 0};
    QTest::newRow("freeSlotReused") << 50 << QStringList {u"t"_s, u"f1"_s, u"t"_s}
                                    << QList<int> {1, 1} << QList<int> {1, 1, 1};
    QTest::newRow("lowReleasedFirst")
        << 50 << QStringList {u"t"_s, u"t"_s, u"t"_s, u"r1"_s, u"t"_s, u"r2"_s, u"r3"_s}
        << QList<int> {1, 2, 3, 1} << QList<int> {1, 2, 3, 2, 3, 2, 1};
    QTest::newRow("freePreferredOverAbsent")
        << 50 << QStringList {u"t"_s, u"t"_s, u"t"_s, u"r1"_s, u"f3"_s, u"t"_s, u"t"_s}
        << QList<int> {1, 2, 3, 3, 1} << QList<int> {1, 2, 3, 2, 2, 2, 3};
    QTest::newRow("fullPoolChoosesNothing")
        << 2 << QStringList {u"t"_s, u"t"_s, u"t"_s, u"r2"_s, u"t"_s}
        << QList<int> {1, 2, 0, 2} << QList<int> {1, 2, 2, 1, 2};
    QTest::newRow("releaseHighThenLow")
        << 3 << QStringList {u"t"_s, u"t"_s, u"t"_s, u"r3"_s, u"r1"_s, u"t"_s, u"t"_s, u"t"_s}
        << QList<int> {1, 2, 3, 1, 3, 0} << QList<int> {1, 2, 3, 2, 1, 2, 3, 3};
}

void TestFingerReply::slotPool()
{
    QFETCH(int, capacity);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, chosen);
    QFETCH(QList<int>, counts);

    SlotPool pool(capacity);
    QList<int> chosenNow;
    QList<int> countsNow;
    for (const QString &step : steps) {
        if (step == u"t"_s) {
            const int slot = pool.choose();
            chosenNow.append(slot);
            if (slot != 0)
                pool.take(slot);
        } else if (step.startsWith(u'f')) {
            pool.setFree(step.mid(1).toInt());
        } else {
            pool.release(step.mid(1).toInt());
        }
        QVERIFY(pool.count() <= pool.capacity());
        countsNow.append(pool.count());
    }
    QCOMPARE(chosenNow, chosen);
    QCOMPARE(countsNow, counts);
}

QTEST_GUILESS_MAIN(TestFingerReply)
#include "tst_fingerreply.moc"
