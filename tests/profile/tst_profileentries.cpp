/*
 * Feeds four dialog texts to applyProfileEntries() and checks both results in FingerValues: the
 * reply built from them and the profile values. A text that counts as empty adds nothing to the
 * reply and leaves the old profile value in place. What counts as empty differs from box to box,
 * which is what most rows are about.
 */
#include "profile/fingervalues.h"
#include "profile/profileentries.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The setup dialog's entries: the reply they make and the profile values they change.
class TestProfileEntries : public QObject
{
    Q_OBJECT

private slots:
    void dialogForm_data();
    void dialogForm();
};

// The dialog's OK: the reply it builds and which profile values it changes.
void TestProfileEntries::dialogForm_data()
{
    QTest::addColumn<QStringList>("boxes"); // name, e-mail, URL, description
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("profileAfter"); // starting from "old" values

    // An empty line parts the header lines from the description, which goes in as typed.
    QTest::newRow("all-four-as-start-up-form")
        << QStringList {u"Ann"_s, u"a@b"_s, u"http://w"_s, u"d\r\ne"_s}
        << u"Name: Ann\r\nEmail: a@b\r\nWWW: http://w\r\n\r\nd\r\ne"_s
        << QStringList {u"Ann"_s, u"a@b"_s, u"http://w"_s, u"d\r\ne"_s};
    QTest::newRow("empty-email-drops-line-keeps-value")
        << QStringList {u"Ann"_s, u""_s, u"w"_s, u"d"_s} << u"Name: Ann\r\nWWW: w\r\n\r\nd"_s
        << QStringList {u"Ann"_s, u"old mail"_s, u"w"_s, u"d"_s};
    // Spaces alone count as an e-mail address. Without a description the empty line is left out
    // too.
    QTest::newRow("spaces-only-email-kept")
        << QStringList {u"Ann"_s, u"   "_s, u""_s, u""_s} << u"Name: Ann\r\nEmail:    \r\n"_s
        << QStringList {u"Ann"_s, u"   "_s, u"old page"_s, u"old text"_s};
    QTest::newRow("bare-http-with-spaces-dropped")
        << QStringList {u"Ann"_s, u"e"_s, u"  http://  "_s, u"d"_s}
        << u"Name: Ann\r\nEmail: e\r\n\r\nd"_s
        << QStringList {u"Ann"_s, u"e"_s, u"old page"_s, u"d"_s};
    QTest::newRow("url-kept-untrimmed")
        << QStringList {u"Ann"_s, u"e"_s, u" http://x "_s, u""_s}
        << u"Name: Ann\r\nEmail: e\r\nWWW:  http://x \r\n"_s
        << QStringList {u"Ann"_s, u"e"_s, u" http://x "_s, u"old text"_s};
    QTest::newRow("spaces-only-description-dropped")
        << QStringList {u"Ann"_s, u"e"_s, u"w"_s, u"    "_s}
        << u"Name: Ann\r\nEmail: e\r\nWWW: w\r\n"_s
        << QStringList {u"Ann"_s, u"e"_s, u"w"_s, u"old text"_s};
    // Line ends are not spaces here: the reply holds the name line, the empty line and then the
    // CRLF itself.
    QTest::newRow("line-ends-only-description-kept")
        << QStringList {u"Ann"_s, u""_s, u""_s, u"\r\n"_s} << u"Name: Ann\r\n\r\n\r\n"_s
        << QStringList {u"Ann"_s, u"old mail"_s, u"old page"_s, u"\r\n"_s};
    QTest::newRow("spaces-only-name-passes")
        << QStringList {u" "_s, u""_s, u""_s, u""_s} << u"Name:  \r\n"_s
        << QStringList {u" "_s, u"old mail"_s, u"old page"_s, u"old text"_s};
}

void TestProfileEntries::dialogForm()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, reply);
    QFETCH(QStringList, profileAfter);

    // Every field starts with an old text, so one left alone can be told from one cleared.
    FingerValues values;
    values.realName = u"old name"_s;
    values.email = u"old mail"_s;
    values.homepage = u"old page"_s;
    values.description = u"old text"_s;
    values.reply = u"old reply"_s;

    // Same order as the boxes column; each row must supply all four.
    applyProfileEntries({boxes[0], boxes[1], boxes[2], boxes[3]}, values);
    QCOMPARE(values.reply, reply);
    const QStringList profile {values.realName, values.email, values.homepage, values.description};
    QCOMPARE(profile, profileAfter);
}

QTEST_GUILESS_MAIN(TestProfileEntries)
#include "tst_profileentries.moc"
