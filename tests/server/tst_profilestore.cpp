/*
 * Writes a FingerValues to a settings file with saveFinger() and reads it back with initFinger(),
 * or inspects the file through plain QSettings. saveFinger() returns its failure reasons, an empty
 * list meaning success, and initFinger() overwrites whatever the target held before. Each test
 * works in its own QTemporaryDir, so no stored value carries over from one to the next.
 */
#include "platform/settingsstore.h"
#include "server/fingervalues.h"
#include "server/profilestore.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The profile and the host slots through a real settings file.
class TestProfileStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void keysAsStored();
    void missingKeysReadEmpty();
    void failedWriteIsReportedAndOthersGoOn();
};

void TestProfileStore::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("crlfAndNonAscii") << u"Zeile eins\r\nZeile zwei: äöü ß €\r\n☃ 日本語"_s;
    QTest::newRow("outerSpaces") << u"  spaced  "_s;
    QTest::newRow("iniSpecials") << u"a, b; c # d = e [f] \"g\" \\h"_s;
    // QSettings gives a leading @ a meaning of its own in stored values, so plain text that starts
    // with one has to be escaped on writing and restored on reading.
    QTest::newRow("leadingAt") << u"@Variant(x)"_s;
    QTest::newRow("loneCrAndLf") << u"a\rb\nc\r\n"_s;
    QTest::newRow("tabAndControl") << u"a\tb\x01z"_s;
    QTest::newRow("empty") << QString();
}

void TestProfileStore::roundTrip()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"Finger Wumble.conf"_s);

    FingerValues saved;
    saved.UserRealName = u"Ann "_s + text;
    // The text stands bare here and in the description but behind a prefix in the name and
    // homepage, so characters that matter only at the start of a value are tried in both
    // positions.
    saved.UserEmail = text;
    saved.UserHomepage = u"http://example.org/"_s + text;
    saved.UserDescription = text;
    // Slots 0, 3, 6 and so on up to 18 stay empty between filled ones, which shows that a gap
    // neither shifts nor drops its neighbours; slot 4 holds "host4 " plus the text.
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        saved.HostList[slot] = slot % 3 == 0 ? QString() : u"host%1 "_s.arg(slot) + text;
    {
        // The inner scope destroys this store before another one opens the same path for reading.
        QSettingsStore store(file);
        QCOMPARE(saveFinger(store, saved), QStringList());
    }

    QSettingsStore store(file);
    FingerValues loaded;
    // Stale content that loading must replace, not keep or append to.
    loaded.HostList[4] = u"left over"_s;
    initFinger(store, loaded);
    QCOMPARE(loaded.UserRealName, saved.UserRealName);
    QCOMPARE(loaded.UserEmail, saved.UserEmail);
    QCOMPARE(loaded.UserHomepage, saved.UserHomepage);
    QCOMPARE(loaded.UserDescription, saved.UserDescription);
    QCOMPARE(loaded.HostList, saved.HostList);
    QVERIFY(loaded.FingerInfo.isEmpty());
}

// Other tools and older files use these sections and key names.
void TestProfileStore::keysAsStored()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"settings.conf"_s);
    FingerValues values;
    values.UserRealName = u"N"_s;
    values.UserEmail = u"E"_s;
    values.UserHomepage = u"W"_s;
    values.UserDescription = u"D"_s;
    values.HostList[0] = u"first"_s;
    values.HostList[19] = u"last"_s;
    {
        QSettingsStore store(file);
        QVERIFY(saveFinger(store, values).isEmpty());
    }
    // Reading with QSettings directly catches a wrong key name, which a round trip would miss if
    // saving and loading shared the mistake.
    QSettings raw(file, QSettings::IniFormat);
    QCOMPARE(raw.value(u"Finger/Real Name"_s).toString(), u"N"_s);
    QCOMPARE(raw.value(u"Finger/Email Address"_s).toString(), u"E"_s);
    QCOMPARE(raw.value(u"Finger/Homepage"_s).toString(), u"W"_s);
    QCOMPARE(raw.value(u"Finger/General Description"_s).toString(), u"D"_s);
    QCOMPARE(raw.value(u"Setup/Host List0"_s).toString(), u"first"_s);
    QCOMPARE(raw.value(u"Setup/Host List19"_s).toString(), u"last"_s);
    // every slot is written, the empty ones too
    raw.beginGroup(u"Setup"_s);
    // Only slots 0 and 19 were given text, yet all 20 keys must exist. The names are relative to
    // the group just opened, and slot numbers carry no leading zero.
    QCOMPARE(raw.childKeys().size(), 20);
    QVERIFY(raw.contains(u"Host List9"_s));
    QVERIFY(!raw.contains(u"Host List09"_s));
}

void TestProfileStore::missingKeysReadEmpty()
{
    QTemporaryDir dir;
    QSettingsStore store(dir.filePath(u"none.conf"_s));
    FingerValues values;
    values.UserRealName = u"stale"_s;
    values.HostList[0] = u"stale"_s;
    // A key that is absent clears its field, so the stale values set above must not survive.
    initFinger(store, values);
    QVERIFY(values.UserRealName.isEmpty());
    QCOMPARE(values.HostList, QStringList(20, QString()));
}

// A file where the settings folder should be cannot be written even by root.
void TestProfileStore::failedWriteIsReportedAndOthersGoOn()
{
    QTemporaryDir dir;
    // This plain file takes the name that the path below needs for a folder, so the folder cannot
    // be created.
    QFile blocker(dir.filePath(u"config"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSettingsStore store(dir.filePath(u"config/Finger Wumble/Finger Wumble.conf"_s));
    FingerValues values;
    values.UserRealName = u"Ann"_s;
    const QStringList reasons = saveFinger(store, values);
    // Four profile entries and 20 host slots make the 24 writes. A mismatch here ends the test, so
    // first() below is not reached on an empty list.
    QCOMPARE(reasons.size(), 1); // the same reason once, not 24 times
    QVERIFY2(reasons.first().contains(u"Finger Wumble.conf"_s), qPrintable(reasons.first()));
    QVERIFY2(reasons.first().contains(u"is a file, not a folder"_s), qPrintable(reasons.first()));
}

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
