// The settings file: any profile and history texts, written by the program's own INI writer
// and read back by QSettings, come back identical, and no other key appears. Half the inputs
// start from a file edited by hand, whose keys QSettings reads must all be kept as they were.

#include "fuzzinput.h"

#include "platform/settingsstore.h"
#include "profile/fingervalues.h"
#include "profile/profilestore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The keys QSettings reads from the file with their values; `unreadable` tells whether it
// could not read some line (or listed a key it then gave no value for).
QMap<QString, QVariant> keysIn(const QString &file, bool *unreadable = nullptr)
{
    QSettings settings(file, QSettings::IniFormat);
    QMap<QString, QVariant> keys;
    bool missing = false;
    const QStringList names = settings.allKeys();
    for (const QString &key : names) {
        const QVariant value = settings.value(key);
        // Named as QSettings looks it up: "/a//b/" is "a/b".
        const QString name = key.split(u'/', Qt::SkipEmptyParts).join(u'/');
        if (value.isValid())
            keys.insert(name, value);
        else
            missing = true;
    }
    if (unreadable)
        *unreadable = missing || settings.status() != QSettings::NoError;
    return keys;
}

// Equal values; a list is the same list whether QSettings reads it as texts or as values (it
// reads "@a, b" as values, and writes them back as texts).
bool sameValue(const QVariant &one, const QVariant &other)
{
    const auto isList = [](const QVariant &value) {
        return value.metaType().id() == QMetaType::QStringList
               || value.metaType().id() == QMetaType::QVariantList;
    };
    if (isList(one) && isList(other))
        return one.toStringList() == other.toStringList();
    return one == other;
}

QString profileKey(int index)
{
    static const QStringList profile {
        QStringLiteral("Finger/Real Name"), QStringLiteral("Finger/Email Address"),
        QStringLiteral("Finger/Homepage"), QStringLiteral("Finger/General Description")};
    if (index < profile.size())
        return profile.at(index);
    return QStringLiteral("Setup/") + hostSlotKey(index - int(profile.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startFuzzApplication();
    // In memory where there is room: the writer's files are made and dropped at every run.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/fuzz-settings-XXXXXX")
                                    : QString());
    static int run = 0;

    FuzzInput input(data, size);
    const bool editedByHand = input.takeChoice() & 1;
    const QByteArray handEdited = editedByHand ? input.takePiece() : QByteArray();
    // The texts, each as UTF-8, apart where a byte that UTF-8 never holds stands.
    const QList<QByteArray> parts = input.takeRest().split('\xFF');
    FingerValues values;
    QStringList texts;
    for (qsizetype i = 0; i < 4 + FingerValues::HostSlotCount; ++i)
        texts << (i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString());
    values.realName = texts.at(0);
    values.email = texts.at(1);
    values.homepage = texts.at(2);
    values.description = texts.at(3);
    values.hostSlots = texts.mid(4);

    // A file of its own for each of many runs: QSettings caches what it read by the file's
    // name, and tells a file changed since by its time, which a quick run might not change.
    run = (run + 1) % 512;
    const QString file = folder.filePath(QStringLiteral("settings%1.conf").arg(run));
    if (editedByHand) {
        QFile edited(file);
        if (!edited.open(QIODevice::WriteOnly) || edited.write(handEdited) != handEdited.size())
            fuzzFailure("cannot write the file edited by hand");
    }
    // Read from a copy: a QSettings of the program's own file would hand its reading on to the
    // store's, through Qt's cache, without the complaint about the lines it could not read.
    bool unreadable = false;
    QMap<QString, QVariant> before;
    if (editedByHand) {
        const QString copy = file + QStringLiteral(".before");
        if (!QFile::copy(file, copy))
            fuzzFailure("cannot copy the file edited by hand");
        before = keysIn(copy, &unreadable);
    }

    QStringList failures;
    {
        QSettingsStore store(file);
        failures = writeFingerValues(store, values);
    }
    if (!failures.isEmpty()) {
        // Only a value of a kind the writer leaves to QSettings may fail to be written again.
        FUZZ_CHECK(editedByHand, failures.join(u'\n'));
    } else {
        // Read back from a copy too, which no QSettings has read before.
        const QString written = file + QStringLiteral(".after");
        if (!QFile::copy(file, written))
            fuzzFailure("cannot copy the file written");
        const QMap<QString, QVariant> after = keysIn(written);
        QSettingsStore reread(written);
        FingerValues back;
        readFingerValues(reread, back);
        FUZZ_CHECK(back.realName == values.realName && back.email == values.email
                       && back.homepage == values.homepage
                       && back.description == values.description,
                   describe(back.realName) + " " + describe(back.email) + " "
                       + describe(back.homepage) + " " + describe(back.description));
        for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
            FUZZ_CHECK(back.hostSlots.at(slot) == values.hostSlots.at(slot),
                       describe(back.hostSlots.at(slot))
                           + " != " + describe(values.hostSlots.at(slot)));
        QStringList expectedKeys = before.keys();
        for (int i = 0; i < 4 + FingerValues::HostSlotCount; ++i) {
            if (!expectedKeys.contains(profileKey(i)))
                expectedKeys << profileKey(i);
        }
        expectedKeys.sort();
        QStringList keys = after.keys();
        keys.sort();
        FUZZ_CHECK(keys == expectedKeys,
                   describe(keys.join(u'|')) + " != " + describe(expectedKeys.join(u'|')));
        // A file with lines QSettings could not read is kept as it was beside the new one.
        if (unreadable) {
            QFile kept(file + QStringLiteral(".bak"));
            FUZZ_CHECK(kept.open(QIODevice::ReadOnly) && kept.readAll() == handEdited,
                       describe(handEdited));
        }
        // What the file held and the profile does not name stays as it was.
        for (auto key = before.cbegin(); key != before.cend(); ++key) {
            bool named = false;
            for (int i = 0; i < 4 + FingerValues::HostSlotCount; ++i)
                named = named || key.key() == profileKey(i);
            if (!named)
                FUZZ_CHECK(sameValue(after.value(key.key()), key.value()),
                           describe(key.key()) + " = "
                               + describe(after.value(key.key()).toString()));
        }
    }
    const QDir files(folder.path());
    for (const QString &left : files.entryList(QDir::Files))
        QFile::remove(files.filePath(left));
    return 0;
}
