#include "settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

namespace {

// QSettings says only that it could not write; the system knows why. Try what it tried: make
// the folder, create a file beside the settings and write to it.
QString reasonWriting(const QString &fileName)
{
    const QFileInfo file(fileName);
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder)) {
        // The nearest part of the path that exists tells what is in the way.
        QFileInfo existing(folder);
        while (!existing.exists() && existing.absoluteFilePath() != existing.absolutePath())
            existing.setFile(existing.absolutePath());
        if (existing.exists() && !existing.isDir())
            return QStringLiteral("%1 is a file, not a folder")
                .arg(QDir::toNativeSeparators(existing.absoluteFilePath()));
        return QStringLiteral("the folder %1 cannot be created")
            .arg(QDir::toNativeSeparators(folder));
    }
    QTemporaryFile probe(folder + QStringLiteral("/.settings-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    const QByteArray block(64 * 1024, ' ');
    if (probe.write(block) != block.size() || !probe.flush())
        return probe.errorString();
    if (file.exists() && !file.isWritable())
        return QStringLiteral("the file is read-only");
    return QStringLiteral("the file could not be written");
}

} // namespace

QSettingsStore::QSettingsStore()
    : settings(std::make_unique<QSettings>(QStringLiteral("Finger Wumble"),
                                           QStringLiteral("Finger Wumble")))
{
}

QSettingsStore::QSettingsStore(const QString &iniFile)
    : settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

QSettingsStore::~QSettingsStore() = default;

static QString keyPath(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

QString QSettingsStore::read(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    const QVariant value = settings->value(keyPath(section, key));
    if (!value.isValid())
        return defaultValue;
    // A value edited by hand as "a, b" comes back as a list; take it as the text it was.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool QSettingsStore::write(const QString &section, const QString &key, const QString &value,
                           QString *error)
{
    settings->setValue(keyPath(section, key), value);
    // Write through at once, so a failure is known to the caller that made it.
    settings->sync();
    if (settings->status() == QSettings::NoError)
        return true;
    if (error) {
        const QString file = QDir::toNativeSeparators(settings->fileName());
        *error = settings->status() == QSettings::AccessError
                     ? QStringLiteral("Cannot write the settings file %1: %2.")
                           .arg(file, reasonWriting(settings->fileName()))
                     : QStringLiteral("The settings file %1 is not valid.").arg(file);
    }
    return false;
}

QString QSettingsStore::fileName() const
{
    return settings->fileName();
}
