/*
 * Loads the profile and host slots from the settings store and saves them back under the same
 * sections and keys. A key missing from the store reads as an empty text. Changing a section or
 * key name here would leave values stored earlier unread.
 */
#include "profilestore.h"

#include "fingervalues.h"
#include "platform/settingsstore.h"

#include <QCoreApplication>

namespace {

const QString ProfileSection = QStringLiteral("Finger");
const QString HostSection = QStringLiteral("Setup");
const QString RealNameKey = QStringLiteral("Real Name");
const QString EmailKey = QStringLiteral("Email Address");
const QString HomepageKey = QStringLiteral("Homepage");
const QString DescriptionKey = QStringLiteral("General Description");

} // namespace

// Slots count from 0, so the keys run from "Host List0" to "Host List19".
QString hostSlotKey(int slot)
{
    return QStringLiteral("Host List") + QString::number(slot);
}

void readFingerValues(const SettingsStore &store, FingerValues &values)
{
    values.realName = store.read(ProfileSection, RealNameKey, QString());
    values.email = store.read(ProfileSection, EmailKey, QString());
    values.homepage = store.read(ProfileSection, HomepageKey, QString());
    values.description = store.read(ProfileSection, DescriptionKey, QString());

    // Sets the list to its full length first, since the loop assigns by index.
    values.hostSlots = QStringList(FingerValues::HostSlotCount, QString());
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        values.hostSlots[slot] = store.read(HostSection, hostSlotKey(slot), QString());
}

QStringList writeFingerValues(SettingsStore &store, const FingerValues &values)
{
    store.write(ProfileSection, RealNameKey, values.realName);
    store.write(ProfileSection, EmailKey, values.email);
    store.write(ProfileSection, HomepageKey, values.homepage);
    store.write(ProfileSection, DescriptionKey, values.description);
    // value() yields an empty text past the end of a short list, so leftover slots in the store
    // are overwritten.
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        store.write(HostSection, hostSlotKey(slot), values.hostSlots.value(slot));

    // One write of the file for all of them.
    QString reason;
    if (store.flush(&reason))
        return {};
    // A failure always returns one non-empty message, because an empty list means success.
    if (reason.isEmpty())
        reason = QCoreApplication::translate("ProfileStore", "The settings could not be stored.");
    return {reason};
}
