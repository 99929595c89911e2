/*
 * Moves the profile values and host slots between memory and the settings store, one key at a
 * time. Reading and writing share the same section and key constants, so what one stores the other
 * finds. Failed writes do not stop the later ones; their reasons are gathered and returned.
 */
#include "profilestore.h"

#include "fingervalues.h"
#include "platform/settingsstore.h"

namespace {

// These texts are the stored names themselves: after a change to one, values saved under the old
// name are no longer found.
const QString ProfileSection = QStringLiteral("Finger");
const QString HostSection = QStringLiteral("Setup");
const QString RealNameKey = QStringLiteral("Real Name");
const QString EmailKey = QStringLiteral("Email Address");
const QString HomepageKey = QStringLiteral("Homepage");
const QString DescriptionKey = QStringLiteral("General Description");

void writeNoting(SettingsStore &store, const QString &section, const QString &key,
                 const QString &value, QStringList &reasons)
{
    QString reason;
    if (store.write(section, key, value, &reason))
        return;
    // The fallback names the key, so two keys that fail without a reason give two entries.
    if (reason.isEmpty())
        reason = QStringLiteral("The setting %1 could not be stored.").arg(key);
    // A cause that hits many keys, such as a file that cannot be written, is reported once if the
    // store words it alike each time.
    if (!reasons.contains(reason))
        reasons.append(reason);
}

} // namespace

QString hostSlotKey(int slot)
{
    return QStringLiteral("Host List") + QString::number(slot);
}

void initFinger(const SettingsStore &store, FingerValues &values)
{
    values.UserRealName = store.read(ProfileSection, RealNameKey, QString());
    values.UserEmail = store.read(ProfileSection, EmailKey, QString());
    values.UserHomepage = store.read(ProfileSection, HomepageKey, QString());
    values.UserDescription = store.read(ProfileSection, DescriptionKey, QString());

    // The list gets its full length first, because the loop assigns by index and must not run past
    // the end.
    values.HostList = QStringList(FingerValues::HostSlotCount, QString());
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        values.HostList[slot] = store.read(HostSection, hostSlotKey(slot), QString());
}

QStringList saveFinger(SettingsStore &store, const FingerValues &values)
{
    QStringList reasons;
    writeNoting(store, ProfileSection, RealNameKey, values.UserRealName, reasons);
    writeNoting(store, ProfileSection, EmailKey, values.UserEmail, reasons);
    writeNoting(store, ProfileSection, HomepageKey, values.UserHomepage, reasons);
    writeNoting(store, ProfileSection, DescriptionKey, values.UserDescription, reasons);

    // A list shorter than the slot count is no error: value() gives an empty text for a missing
    // index, which is then written.
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        writeNoting(store, HostSection, hostSlotKey(slot), values.HostList.value(slot), reasons);
    return reasons;
}
