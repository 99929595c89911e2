#include "settingsstore.h"

#include <QFileInfo>
#include <QSettings>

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
    return settings->value(keyPath(section, key), defaultValue).toString();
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
        const QFileInfo file(settings->fileName());
        *error = settings->status() == QSettings::AccessError
                     ? QStringLiteral("Cannot write the settings file %1.").arg(file.filePath())
                     : QStringLiteral("The settings file %1 is not valid.").arg(file.filePath());
    }
    return false;
}

QString QSettingsStore::fileName() const
{
    return settings->fileName();
}
