#include "settingsstore.h"

#include "initext.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// A failed write tells little of why; the system knows. Try what the write tried: make the
// folder, create a file beside the settings and write as much to it.
QString reasonWriting(const QString &fileName, qint64 probeBytes = 64 * 1024)
{
    const QFileInfo file(fileName);
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder)) {
        // The nearest part of the path that exists tells what is in the way.
        QFileInfo existing(folder);
        while (!existing.exists() && existing.absoluteFilePath() != existing.absolutePath())
            existing.setFile(existing.absolutePath());
        if (existing.exists() && !existing.isDir())
            return QCoreApplication::translate("QSettingsStore", "%1 is a file, not a folder")
                .arg(QDir::toNativeSeparators(existing.absoluteFilePath()));
        return QCoreApplication::translate("QSettingsStore", "the folder %1 cannot be created")
            .arg(QDir::toNativeSeparators(folder));
    }
    if (file.isDir())
        return QCoreApplication::translate("QSettingsStore", "%1 is a folder")
            .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    QTemporaryFile probe(folder + QStringLiteral("/.settings-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    // Written straight to the descriptor: a short write is not an error to QFile, and only the
    // write after it tells why (a full disk, a quota, a file size limit).
    const QByteArray block(64 * 1024, ' ');
    for (qint64 left = probeBytes; left > 0;) {
        const ssize_t done =
            ::write(probe.handle(), block.constData(), size_t(qMin<qint64>(left, block.size())));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return QString::fromLocal8Bit(std::strerror(done < 0 ? errno : ENOSPC));
        left -= done;
    }
    if (file.exists() && !file.isWritable())
        return QCoreApplication::translate("QSettingsStore", "the file is read-only");
    return QCoreApplication::translate("QSettingsStore", "the file could not be written");
}

QString writeFailureText(const QString &fileName, qint64 probeBytes = 64 * 1024)
{
    return QCoreApplication::translate("QSettingsStore", "Cannot write the settings file %1: %2.")
        .arg(QDir::toNativeSeparators(fileName), reasonWriting(fileName, probeBytes));
}

} // namespace

// The user's own file alone, where QSettings keeps it: the system-wide files it would fall
// back on are not read, so that nothing of theirs is copied into the user's file.
QSettingsStore::QSettingsStore()
    : QSettingsStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                     + QStringLiteral("/Finger Wumble/Finger Wumble.conf"))
{}

QSettingsStore::QSettingsStore(const QString &iniFile)
    : settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{}

QSettingsStore::~QSettingsStore() = default;

static QString keyPath(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

QString QSettingsStore::read(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    const QString path = keyPath(section, key);
    const auto writtenValue = written.constFind(path);
    if (writtenValue != written.cend())
        return *writtenValue;
    if (removedSections.contains(section))
        return defaultValue;
    const QVariant value = settings->value(path);
    if (!value.isValid())
        return defaultValue;
    // A value edited by hand as "a, b" comes back as a list; take it as the text it was. It
    // comes as a list of values rather than texts when an item starts with "@".
    if (value.metaType().id() == QMetaType::QStringList
        || value.metaType().id() == QMetaType::QVariantList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void QSettingsStore::write(const QString &section, const QString &key, const QString &value)
{
    // Each write of the file costs time in proportion to all it holds, seconds for a
    // description of tens of megabytes: a value it holds already is not written again.
    const QString path = keyPath(section, key);
    const bool held =
        written.contains(path) || (!removedSections.contains(section) && settings->contains(path));
    if (held && read(section, key) == value)
        return;
    written.insert(path, value);
    changed = true;
}

void QSettingsStore::removeSection(const QString &section)
{
    const QString prefix = section + QLatin1Char('/');
    for (auto value = written.begin(); value != written.end();) {
        if (value.key().startsWith(prefix))
            value = written.erase(value);
        else
            ++value;
    }
    removedSections.insert(section);
    changed = true;
}

bool QSettingsStore::flush(QString *error)
{
    if (!changed)
        return true;
    if (!replaceFile(error))
        return false;
    changed = false;
    return true;
}

// QSettings cannot be trusted to tell a failure of its own write: past a line it could not
// read it reports FormatError for good, and a short write on a full disk goes unnoticed,
// leaving the file cut off. So the file is written here, in one piece, every write checked,
// into a new file that takes the old one's place only once it is complete.
bool QSettingsStore::replaceFile(QString *error)
{
    const QString file = settings->fileName();
    const auto fail = [error, &file](qint64 probeBytes = 64 * 1024) {
        if (error)
            *error = writeFailureText(file, probeBytes);
        return false;
    };

    // Take in what another program may have written since; nothing is ever set through this
    // QSettings, so it only reads. Reading every key also reads every section, so the status
    // then tells whether any line could not be read.
    settings->sync();
    QMap<QString, QVariant> values;
    const QStringList readKeys = settings->allKeys();
    // A key QSettings lists and then gives no value for (one written by hand with "//" or a
    // final "/" in it) is a line it could not read, too.
    bool unreadableKeys = false;
    for (const QString &key : readKeys) {
        if (removedSections.contains(key.section(QLatin1Char('/'), 0, 0)))
            continue;
        const QVariant value = settings->value(key);
        if (value.isValid())
            values.insert(key, value);
        else
            unreadableKeys = true;
    }
    const bool unreadableLines = unreadableKeys || settings->status() == QSettings::FormatError;
    for (auto value = written.cbegin(); value != written.cend(); ++value)
        values.insert(value.key(), value.value());
    QByteArray text;
    if (!iniText(values, &text)) {
        if (error)
            *error = tr("Cannot write the settings file %1: a value in it cannot be "
                        "written again.")
                         .arg(QDir::toNativeSeparators(file));
        return false;
    }

    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail();
    QLockFile lock(file + QStringLiteral(".lock")); // the lock QSettings itself takes
    if (!lock.tryLock(10000)) {
        if (lock.error() != QLockFile::LockFailedError)
            return fail();
        if (error)
            *error = tr("Cannot write the settings file %1: another program keeps "
                        "it locked.")
                         .arg(QDir::toNativeSeparators(file));
        return false;
    }
    if (unreadableLines && !keepFileAsRead(file, error))
        return false;
    // Unbuffered, so that a short write shows here and not in a flush whose failure QSaveFile
    // would not notice.
    QSaveFile next(file);
    if (!next.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail();
    if (next.write(text) != text.size()) {
        next.cancelWriting(); // the old file stays as it was
        return fail(text.size() + 64 * 1024);
    }
    if (!next.commit())
        return fail(text.size() + 64 * 1024);
    return true;
}

// The lines QSettings could not read are not carried over, and they may hold what someone
// typed by hand: the file as it was read is copied beside it first, once.
bool QSettingsStore::keepFileAsRead(const QString &file, QString *error)
{
    if (fileAsReadKept)
        return true;
    for (int n = 1; n < 100; ++n) {
        const QString copy =
            file + QStringLiteral(".bak") + (n > 1 ? QString::number(n) : QString());
        if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
            continue;
        if (!QFile::copy(file, copy))
            break;
        fileAsReadKept = true;
        qWarning("Finger Wumble: the settings file %s held lines that could not be read; "
                 "it is kept as it was in %s",
                 qPrintable(QDir::toNativeSeparators(file)),
                 qPrintable(QDir::toNativeSeparators(copy)));
        return true;
    }
    // What cannot be kept is not replaced.
    if (error)
        *error = writeFailureText(file);
    return false;
}

QString QSettingsStore::fileName() const
{
    return settings->fileName();
}
