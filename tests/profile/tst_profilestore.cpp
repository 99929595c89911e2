#include "platform/settingsstore.h"
#include "profile/fingervalues.h"
#include "profile/profilestore.h"

#include <QtTest>

#include <csignal>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray contentsOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// While it lives, no file of this process may grow beyond `bytes`: a full disk, as far as the
// writer can tell, and one that binds root as well.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // A write past the limit then fails with EFBIG instead of ending the process.
        savedAction = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedAction);
    }

private:
    rlimit saved {};
    void (*savedAction)(int) = SIG_DFL;
};

// Counts how often a file of that name appears in a folder, made or moved there.
class WriteCounter
{
public:
    WriteCounter(const QString &folder, const QString &fileName)
        : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name(QFile::encodeName(fileName))
    {
        inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~WriteCounter() { ::close(fd); }

    int count() const
    {
        int writes = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0 && name == event->name)
                    ++writes;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return writes;
    }

private:
    int fd;
    QByteArray name;
};

FingerValues someValues()
{
    FingerValues values;
    values.realName = u"Ann"_s;
    values.email = u"ann@example.org"_s;
    values.description = u"Line one\r\nLine two"_s;
    values.hostSlots[0] = u"new.example.org"_s;
    return values;
}

} // namespace

// The profile and the host slots through a real settings file.
class TestProfileStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void keysAsStored();
    void missingKeysReadEmpty();
    void valuesEditedByHandReadAsTyped_data();
    void valuesEditedByHandReadAsTyped();
    void unreadableLinesAreNoWriteFailure_data();
    void unreadableLinesAreNoWriteFailure();
    void realWriteFailureIsReported_data();
    void realWriteFailureIsReported();
    void allValuesAreWrittenInOneGo();
};

void TestProfileStore::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("crlf-and-non-ascii") << u"Zeile eins\r\nZeile zwei: äöü ß €\r\n☃ 日本語"_s;
    QTest::newRow("outer-spaces") << u"  spaced  "_s;
    QTest::newRow("ini-specials") << u"a, b; c # d = e [f] \"g\" \\h"_s;
    QTest::newRow("leading-at") << u"@Variant(x)"_s;
    QTest::newRow("lone-cr-and-lf") << u"a\rb\nc\r\n"_s;
    QTest::newRow("tab-and-control") << u"a\tb\x01z"_s;
    QTest::newRow("empty") << QString();
}

void TestProfileStore::roundTrip()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"Finger Wumble.conf"_s);

    FingerValues saved;
    saved.realName = u"Ann "_s + text;
    saved.email = text;
    saved.homepage = u"http://example.org/"_s + text;
    saved.description = text;
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        saved.hostSlots[slot] = slot % 3 == 0 ? QString() : u"host%1 "_s.arg(slot) + text;
    {
        QSettingsStore store(file);
        QCOMPARE(writeFingerValues(store, saved), QStringList());
    }

    QSettingsStore store(file);
    FingerValues loaded;
    loaded.hostSlots[4] = u"left over"_s;
    readFingerValues(store, loaded);
    QCOMPARE(loaded.realName, saved.realName);
    QCOMPARE(loaded.email, saved.email);
    QCOMPARE(loaded.homepage, saved.homepage);
    QCOMPARE(loaded.description, saved.description);
    QCOMPARE(loaded.hostSlots, saved.hostSlots);
    QVERIFY(loaded.reply.isEmpty());
}

// Other tools and older files use these sections and key names.
void TestProfileStore::keysAsStored()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"settings.conf"_s);
    FingerValues values;
    values.realName = u"N"_s;
    values.email = u"E"_s;
    values.homepage = u"W"_s;
    values.description = u"D"_s;
    values.hostSlots[0] = u"first"_s;
    values.hostSlots[19] = u"last"_s;
    {
        QSettingsStore store(file);
        QVERIFY(writeFingerValues(store, values).isEmpty());
    }
    QSettings raw(file, QSettings::IniFormat);
    QCOMPARE(raw.value(u"Finger/Real Name"_s).toString(), u"N"_s);
    QCOMPARE(raw.value(u"Finger/Email Address"_s).toString(), u"E"_s);
    QCOMPARE(raw.value(u"Finger/Homepage"_s).toString(), u"W"_s);
    QCOMPARE(raw.value(u"Finger/General Description"_s).toString(), u"D"_s);
    QCOMPARE(raw.value(u"Setup/Host List0"_s).toString(), u"first"_s);
    QCOMPARE(raw.value(u"Setup/Host List19"_s).toString(), u"last"_s);
    // every slot is written, the empty ones too
    raw.beginGroup(u"Setup"_s);
    QCOMPARE(raw.childKeys().size(), 20);
    QVERIFY(raw.contains(u"Host List9"_s));
    QVERIFY(!raw.contains(u"Host List09"_s));
}

void TestProfileStore::missingKeysReadEmpty()
{
    QTemporaryDir dir;
    QSettingsStore store(dir.filePath(u"none.conf"_s));
    FingerValues values;
    values.realName = u"stale"_s;
    values.hostSlots[0] = u"stale"_s;
    readFingerValues(store, values);
    QVERIFY(values.realName.isEmpty());
    QCOMPARE(values.hostSlots, QStringList(20, QString()));
}

// A value typed by hand reads as the text it was, and stays that text when the profile is
// stored unchanged and read again at the next start.
void TestProfileStore::valuesEditedByHandReadAsTyped_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("Real%20Name=Ann") << u"Ann"_s;
    QTest::newRow("list") << QByteArray("Real%20Name=Ann, Bob") << u"Ann, Bob"_s;
    // QSettings reads a list with an item that starts with "@" as values, not as texts.
    QTest::newRow("list-with-leading-at")
        << QByteArray("Real%20Name=Olob S, @b1=") << u"Olob S, @b1="_s;
}

void TestProfileStore::valuesEditedByHandReadAsTyped()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"settings.conf"_s);
    QVERIFY(writeFile(file, "[Finger]\n" + line + "\n"));
    FingerValues values;
    {
        QSettingsStore store(file);
        readFingerValues(store, values);
        QCOMPARE(values.realName, text);
        QCOMPARE(writeFingerValues(store, values), QStringList());
    }
    QSettingsStore next(file);
    FingerValues again;
    readFingerValues(next, again);
    QCOMPARE(again.realName, text);
}

// A file that QSettings reads with a complaint (it keeps saying FormatError for good) is
// written like any other; the keys it could read stay, and the file as it was is kept.
void TestProfileStore::unreadableLinesAreNoWriteFailure_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("suffix");
    QTest::newRow("line-without-equals") << QByteArray() << QByteArray("a note typed by hand\n");
    QTest::newRow("unclosed-section") << QByteArray() << QByteArray("[Finger\n");
    QTest::newRow("byte-order-mark") << QByteArray("\xEF\xBB\xBF") << QByteArray();
    // Listed by QSettings, which then finds no value under the key it listed.
    QTest::newRow("key-with-slashes")
        << QByteArray() << QByteArray("http://example.org/=a link typed by hand\n");
}

void TestProfileStore::unreadableLinesAreNoWriteFailure()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, suffix);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Finger Wumble.conf"_s);
    const QByteArray original = prefix + "[Finger]\nReal%20Name=Old Name\nHomepage=http://old/\n"
                                + suffix + "[Other]\nmine=kept\n[Setup]\nHost%20List3=old.host\n";
    QVERIFY(writeFile(file, original));

    QSettingsStore store(file);
    FingerValues values;
    readFingerValues(store, values);
    QCOMPARE(values.realName, u"Old Name"_s);
    QCOMPARE(values.hostSlots[3], u"old.host"_s);

    values.realName = u"Ann"_s;
    values.hostSlots[0] = u"new.example.org"_s;
    QCOMPARE(writeFingerValues(store, values), QStringList());

    QSettings written(file, QSettings::IniFormat);
    QCOMPARE(written.status(), QSettings::NoError);
    QCOMPARE(written.value(u"Finger/Real Name"_s).toString(), u"Ann"_s);
    QCOMPARE(written.value(u"Finger/Homepage"_s).toString(), u"http://old/"_s);
    QCOMPARE(written.value(u"Setup/Host List0"_s).toString(), u"new.example.org"_s);
    QCOMPARE(written.value(u"Setup/Host List3"_s).toString(), u"old.host"_s);
    QCOMPARE(written.value(u"Other/mine"_s).toString(), u"kept"_s);
    // Nothing of what stood in the file is lost: the lines it could not read are in the copy.
    QCOMPARE(contentsOf(file + u".bak"_s), original);
}

// Only a write that really failed is reported, with its reason. Root ignores permissions, so
// the failures are a file where the folder should be, a folder where the file should be and a
// file size limit, as a full disk.
void TestProfileStore::realWriteFailureIsReported_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("inTheWay"); // "file" where the folder is, "folder" for the file
    QTest::addColumn<int>("descriptionSize");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file-where-folder-is")
        << QByteArray() << u"file"_s << 10 << u"is a file, not a folder"_s;
    QTest::newRow("folder-where-file-is")
        << QByteArray() << u"folder"_s << 10 << u"Finger Wumble.conf is a folder"_s;
    QTest::newRow("disk-full") << QByteArray("[Finger]\nReal%20Name=Old\n") << QString()
                               << 64 * 1024 << u"File too large"_s;
    // A file small enough to be written in one buffered piece fails all the same.
    QTest::newRow("disk-full-small-file")
        << QByteArray("[Finger]\nReal%20Name=Old\n") << QString() << 10 << u"File too large"_s;
    QTest::newRow("disk-full-unreadable-file")
        << QByteArray("[Finger]\nReal%20Name=Old\nno equals sign here\n") << QString() << 64 * 1024
        << u"File too large"_s;
}

void TestProfileStore::realWriteFailureIsReported()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, inTheWay);
    QFETCH(int, descriptionSize);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString file = dir.filePath(u"Finger Wumble.conf"_s);
    if (inTheWay == u"file"_s) {
        QVERIFY(writeFile(dir.filePath(u"config"_s), QByteArray()));
        file = dir.filePath(u"config/Finger Wumble/Finger Wumble.conf"_s);
    } else if (inTheWay == u"folder"_s) {
        QVERIFY(QDir().mkdir(file));
    } else {
        QVERIFY(writeFile(file, original));
    }

    QSettingsStore store(file);
    FingerValues values = someValues();
    values.description = QString(descriptionSize, u'd');
    QStringList reasons;
    {
        FileSizeLimit fullDisk(descriptionSize > 1024 ? 16 * 1024 : 100);
        reasons = writeFingerValues(store, values);
    }
    QCOMPARE(reasons.size(), 1); // the same reason once, not once a key
    QVERIFY2(reasons.first().contains(u"Finger Wumble.conf"_s), qPrintable(reasons.first()));
    QVERIFY2(reasons.first().contains(reason), qPrintable(reasons.first()));
    if (inTheWay.isEmpty())
        QCOMPARE(contentsOf(file), original); // what was stored before is still there
}

// Every write of the file costs time in proportion to all it holds: the exit writes it once.
void TestProfileStore::allValuesAreWrittenInOneGo()
{
    QTemporaryDir dir;
    const QString name = u"Finger Wumble.conf"_s;
    QSettingsStore store(dir.filePath(name));
    WriteCounter writes(dir.path(), name);
    FingerValues values = someValues();
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        values.hostSlots[slot] = u"host%1.example.org"_s.arg(slot);
    QCOMPARE(writeFingerValues(store, values), QStringList());
    QCOMPARE(writes.count(), 1);

    // Nothing changed: nothing to write.
    QCOMPARE(writeFingerValues(store, values), QStringList());
    QCOMPARE(writes.count(), 0);
}

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
