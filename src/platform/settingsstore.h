#pragma once

#include <QString>

#include <memory>

class QSettings;

// Per-user store of texts addressed by section and key, under the application "Finger Wumble".
// A key that was never written reads as the default the caller names.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString &section, const QString &key,
                         const QString &defaultValue = QString()) const = 0;
    // Returns false and fills *error with the reason when the value could not be stored.
    virtual bool write(const QString &section, const QString &key, const QString &value,
                       QString *error = nullptr) = 0;
};

// The store on QSettings. By default it is the user's configuration file
// ($XDG_CONFIG_HOME/Finger Wumble/Finger Wumble.conf); tests hand in a file of their own.
class QSettingsStore final : public SettingsStore
{
public:
    QSettingsStore();
    explicit QSettingsStore(const QString &iniFile);
    ~QSettingsStore() override;

    QString read(const QString &section, const QString &key,
                 const QString &defaultValue = QString()) const override;
    bool write(const QString &section, const QString &key, const QString &value,
               QString *error = nullptr) override;

    QString fileName() const;

private:
    std::unique_ptr<QSettings> settings;
};
