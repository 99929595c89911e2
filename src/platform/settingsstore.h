#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QSet>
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
    // Takes the value at once for later reads; it reaches the file with the next flush().
    virtual void write(const QString &section, const QString &key, const QString &value) = 0;
    // Drops every key of the section, those of the file and those written before; keys written
    // afterwards are its only ones. Taken at once, stored with the next flush().
    virtual void removeSection(const QString &section) = 0;
    // Stores every value written since the last flush in one go. Returns false and fills
    // *error with the reason when they could not be stored.
    virtual bool flush(QString *error = nullptr) = 0;
};

// The store in an INI file read by QSettings. By default it is the user's configuration file
// ($XDG_CONFIG_HOME/Finger Wumble/Finger Wumble.conf); tests hand in a file of their own.
//
// flush() replaces the file as a whole, and only with a complete new one: every key of the old
// one that QSettings could read is carried over, and a file holding lines it could not read is
// first kept beside it, as it was, in "<file>.bak".
class QSettingsStore final : public SettingsStore
{
    Q_DECLARE_TR_FUNCTIONS(QSettingsStore)

public:
    QSettingsStore();
    explicit QSettingsStore(const QString &iniFile);
    ~QSettingsStore() override;

    QString read(const QString &section, const QString &key,
                 const QString &defaultValue = QString()) const override;
    void write(const QString &section, const QString &key, const QString &value) override;
    void removeSection(const QString &section) override;
    bool flush(QString *error = nullptr) override;

    QString fileName() const;

private:
    bool replaceFile(QString *error);
    bool keepFileAsRead(const QString &file, QString *error);

    // The file as read; nothing is ever written through it.
    std::unique_ptr<QSettings> settings;
    // Every value written in this run, by its key path, over what the file held.
    QMap<QString, QString> written;
    // Sections whose keys in the file are dropped.
    QSet<QString> removedSections;
    bool changed = false;
    bool fileAsReadKept = false;
};
