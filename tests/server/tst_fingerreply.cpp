/*
 * Checks the text sent to a caller by chaining the functions that make it. startupReply() lays out
 * the four profile entries, applyBanner() then edits that string in place and returns whether it
 * added anything, and wireReply() turns the result into the bytes to send. dialogReply() is held
 * to the same layout as startupReply(), so the two must change together.
 */
#include "profile/profileentries.h"
#include "server/fingerreply.h"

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
    void dialogMakesTheStartupFormFromFourEntries();
};

// What the first caller receives after start-up: start-up form, banner rule, CR LF, UTF-8.
void TestFingerReply::wireBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("homepage");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("nothing-stored")
        << u""_s << u""_s << u""_s << u""_s << "Finger Wumble Server v1.0\r\n"_ba;
    // An empty name alone decides this: the other three entries are filled in, yet none of them
    // reaches the caller.
    QTest::newRow("profile-without-name")
        << u""_s << u"a@b.c"_s << u"http://x"_s << u"text"_s << "Finger Wumble Server v1.0\r\n"_ba;
    QTest::newRow("all-four")
        << u"Ann Example"_s << u"ann@example.org"_s << u"http://example.org/"_s
        << u"Plan:\r\nnone"_s
        << "Name: Ann Example\r\nEmail: ann@example.org\r\nWWW: http://example.org/\r\n\r\n"
           "Plan:\r\nnone\r\n\r\nFinger Wumble Server v1.0\r\n"_ba;
    // Empty entries keep their labels and line ends, so the empty description leaves four CR LF
    // pairs between "WWW: " and the banner.
    QTest::newRow("name-only") << u"Ann"_s << u""_s << u""_s << u""_s
                               << "Name: Ann\r\nEmail: \r\nWWW: \r\n\r\n\r\n\r\n"
                                  "Finger Wumble Server v1.0\r\n"_ba;
    // The banner text counts as present wherever it stands, so nothing is appended and the reply
    // ends with one CR LF after the description.
    QTest::newRow("banner-in-description")
        << u"Ann"_s << u"e"_s << u"w"_s << u"runs Finger Wumble Server v1.0 here"_s
        << "Name: Ann\r\nEmail: e\r\nWWW: w\r\n\r\nruns Finger Wumble Server v1.0 here\r\n"_ba;
    // The search for the banner is case-sensitive, so this description does not count and the
    // banner is still added.
    QTest::newRow("banner-in-other-case")
        << u"Ann"_s << u"e"_s << u"w"_s << u"finger wumble server v1.0"_s
        << "Name: Ann\r\nEmail: e\r\nWWW: w\r\n\r\nfinger wumble server v1.0\r\n\r\n"
           "Finger Wumble Server v1.0\r\n"_ba;
    // Entries of blanks are not trimmed: the label's own space plus the stored one gives two after
    // "Email:", and three after "WWW:". The snowman becomes the three bytes e2 98 83.
    QTest::newRow("non-ascii-as-utf8")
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

    // With no text before it the banner gets no separating blank line.
    QString empty;
    applyBanner(empty);
    QCOMPARE(empty, ServerBanner);
}

// With all four entries filled in, the setup dialog's reply is the one built at start-up.
void TestFingerReply::dialogMakesTheStartupFormFromFourEntries()
{
    const ProfileEntries entries {u"Ann"_s, u"a@b"_s, u"http://w"_s, u"d\r\ne"_s};
    QCOMPARE(dialogReply(entries),
             startupReply(entries.name, entries.email, entries.homepage, entries.description));
}

QTEST_GUILESS_MAIN(TestFingerReply)
#include "tst_fingerreply.moc"
