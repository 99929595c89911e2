#include "profilestore.h"

#include "fingervalues.h"
#include "platform/settingsstore.h"

namespace {

const QString ProfileSection = QStringLiteral("Finger");
const QString HostSection = QStringLiteral("Setup");
const QString RealNameKey = QStringLiteral("Real Name");
const QString EmailKey = QStringLiteral("Email Address");
const QString HomepageKey = QStringLiteral("Homepage");
const QString DescriptionKey = QStringLiteral("General Description");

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

    values.HostList = QStringList(FingerValues::HostSlotCount, QString());
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        values.HostList[slot] = store.read(HostSection, hostSlotKey(slot), QString());
}

QStringList saveFinger(SettingsStore &store, const FingerValues &values)
{
    store.write(ProfileSection, RealNameKey, values.UserRealName);
    store.write(ProfileSection, EmailKey, values.UserEmail);
    store.write(ProfileSection, HomepageKey, values.UserHomepage);
    store.write(ProfileSection, DescriptionKey, values.UserDescription);
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        store.write(HostSection, hostSlotKey(slot), values.HostList.value(slot));

    // One write of the file for all of them.
    QString reason;
    if (store.flush(&reason))
        return {};
    if (reason.isEmpty())
        reason = QStringLiteral("The settings could not be stored.");
    return {reason};
}
