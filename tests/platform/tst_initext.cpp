/*
 * Checks that the text iniText() makes from a map of key paths and values gives QSettings those
 * values back. Each test fills a map, has iniText() turn it into bytes, and hands these to
 * readBack(), which saves them in a temporary file for QSettings to parse. The tests of texts and
 * keys compare the result with the map itself; the one for other kinds of value compares it with
 * what QSettings reads from a file of its own making.
 */
#include "platform/initext.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The values QSettings reads from the text, by key path.
QMap<QString, QVariant> readBack(const QByteArray &text, QSettings::Status *status)
{
    // Declared before the QSettings object and so destroyed after it: the directory and its file
    // are still there while QSettings works on them.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"written.conf"_s);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    // Closing flushes what QFile has buffered; QSettings opens the file by name and would
    // otherwise find it short.
    file.close();
    QSettings settings(fileName, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    // allKeys() gives whole paths such as "Finger/Real Name", the same form as the keys of the
    // maps in the tests.
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    *status = settings.status();
    return values;
}

} // namespace

// Settings files written in one pass must read back through QSettings exactly as they were.
class TestIniText : public QObject
{
    Q_OBJECT

private slots:
    void textsReadBackExactly_data();
    void textsReadBackExactly();
    void randomTextsReadBackExactly();
    void keysAndSectionsReadBackExactly();
    void otherKindsReadBackAsQSettingsWroteThem();
};

void TestIniText::textsReadBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << u"Ann Example"_s;
    QTest::newRow("crlf-lines") << u"line one\r\nline two\r\n"_s;
    QTest::newRow("lone-cr-and-lf") << u"a\rb\nc"_s;
    QTest::newRow("outer-blanks") << u"  spaced  "_s;
    QTest::newRow("list-and-comment") << u"a, b; c = d"_s;
    QTest::newRow("quotes-and-backslashes") << u"say \"hi\" \\ C:\\dir\\"_s;
    // QSettings gives a leading @ a meaning of its own: @Variant(...) and @Invalid() stand for
    // typed values and @@ for a plain @. This row and the next two hold texts that must not be
    // taken for those.
    QTest::newRow("leading-at") << u"@Variant(x)"_s;
    QTest::newRow("at-invalid") << u"@Invalid()"_s;
    QTest::newRow("double-at") << u"@@x"_s;
    QTest::newRow("controls") << u"a\u0001b\u001fc\u0000d\u007fe"_s;
    // An \x escape in an INI file runs on over any hex digits that follow: \x1 directly before ABC
    // would be read as the single character 0x1ABC.
    QTest::newRow("control-then-hex-digits") << u"\u0001ABCdef0123 \u0002 9"_s;
    QTest::newRow("tabs-and-escapes") << u"\t\a\b\f\v\t"_s;
    QTest::newRow("non-ascii") << u"äöü ß € ☃ 日本語"_s;
    QTest::newRow("outside-the-bmp") << QString::fromUtf8("\xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E");
    QTest::newRow("combining") << u"e\u0301"_s;
    QTest::newRow("only-blanks") << u"   "_s;
    QTest::newRow("semicolon-start") << u";not a comment"_s;
    QTest::newRow("bracket-start") << u"[not a section]"_s;
    QTest::newRow("hash-start") << u"# not a comment"_s;
    QTest::newRow("long") << QString(200000, u'x') + u"\r\n"_s + QString(100000, u'€');
}

void TestIniText::textsReadBackExactly()
{
    QFETCH(QString, text);
    // The text stands once inside a section and once under a key without one. "Real Name" comes
    // between them in map order, so a text that spilled over its own line could damage it.
    const QMap<QString, QVariant> values {{u"Finger/General Description"_s, text},
                                          {u"Finger/Real Name"_s, u"after"_s},
                                          {u"plain key"_s, text}};
    QByteArray written;
    QVERIFY(iniText(values, &written));
    QSettings::Status status;
    const QMap<QString, QVariant> read = readBack(written, &status);
    QCOMPARE(status, QSettings::NoError);
    // Comparing whole maps also catches keys that were lost or made up on the way.
    QCOMPARE(read, values);
}

void TestIniText::randomTextsReadBackExactly()
{
    // Characters where the escaping has to be right, mixed at random.
    QStringList alphabet;
    for (const QChar c : u"aZ09 ,;=\"\\@%[]#\t\r\n\u0000\u0001\u001b\u007f\u00e4\u20ac"_s)
        alphabet << QString(c);
    // This character takes two QChars. The alphabet holds strings rather than QChars so that the
    // random choice cannot tear the pair apart.
    alphabet << QString::fromUtf8("\xF0\x9F\x98\x80");
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(12);
    QMap<QString, QVariant> values;
    for (int i = 0; i < 300; ++i) {
        QString text;
        // bounded(12) yields 0 to 11, so empty texts occur too.
        const int length = random.bounded(12);
        for (int j = 0; j < length; ++j)
            text += alphabet.at(random.bounded(int(alphabet.size())));
        values.insert(u"Random/Value%1"_s.arg(i), text);
    }
    QByteArray written;
    QVERIFY(iniText(values, &written));
    QSettings::Status status;
    const QMap<QString, QVariant> read = readBack(written, &status);
    QCOMPARE(status, QSettings::NoError);
    // A missing key reads as an invalid QVariant, which differs even from an empty text.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        QCOMPARE(read.value(value.key()), value.value());
}

void TestIniText::keysAndSectionsReadBackExactly()
{
    // QSettings takes a section called general, in any case, as the place for keys without a
    // section. "general/lower" must therefore not come back as "lower", nor "top" with a section
    // added.
    const QMap<QString, QVariant> values {
        {u"top"_s, u"1"_s},
        {u"Finger/Real Name"_s, u"Ann"_s},
        {u"Setup/Host List19"_s, u"host"_s},
        {u"general/lower"_s, u"2"_s},
        {u"General Section/x"_s, u"3"_s},
        {u"a section/sub/key"_s, u"4"_s},
        {u"odd = [keys]/;%\"\\ü€"_s, u"5"_s},
        {u"\u65e5\u672c/\u8a9e"_s, u"6"_s},
    };
    QByteArray written;
    QVERIFY(iniText(values, &written));
    QSettings::Status status;
    // This call sets the status, so the status can only be checked after it.
    QCOMPARE(readBack(written, &status), values);
    QCOMPARE(status, QSettings::NoError);
}

void TestIniText::otherKindsReadBackAsQSettingsWroteThem()
{
    // The byte array needs its length because it starts with a zero, where a C string would end.
    // The 8 counts the seven bytes written out and the literal's closing zero.
    const QMap<QString, QVariant> values {
        {u"Other/list"_s, QStringList {u"a"_s, u" b,c "_s, u"@d"_s}},
        {u"Other/emptyList"_s, QStringList {}},
        {u"Other/bytes"_s, QByteArray("\x00\x01 raw\xff", 8)},
        {u"Other/rect"_s, QRect(1, 2, 3, 4)},
        {u"Other/when"_s, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)},
    };
    QByteArray written;
    QVERIFY(iniText(values, &written));
    QSettings::Status status;
    const QMap<QString, QVariant> read = readBack(written, &status);
    QCOMPARE(status, QSettings::NoError);

    QTemporaryDir dir;
    QMap<QString, QVariant> byQSettings;
    {
        // The inner scope ends this object before the copy is made; its destructor writes the
        // pending values to the file.
        QSettings own(dir.filePath(u"own.conf"_s), QSettings::IniFormat);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            own.setValue(value.key(), value.value());
    }
    // Read from a copy: QSettings would answer from what it keeps of the file it wrote.
    QVERIFY(QFile::copy(dir.filePath(u"own.conf"_s), dir.filePath(u"copy.conf"_s)));
    QSettings own(dir.filePath(u"copy.conf"_s), QSettings::IniFormat);
    for (const QString &key : own.allKeys())
        byQSettings.insert(key, own.value(key));
    QCOMPARE(read, byQSettings);
    // Two equal maps could both have lost the rectangle, so it is also checked against the
    // original value.
    QCOMPARE(read.value(u"Other/rect"_s), QVariant(QRect(1, 2, 3, 4)));
}

QTEST_GUILESS_MAIN(TestIniText)
#include "tst_initext.moc"
