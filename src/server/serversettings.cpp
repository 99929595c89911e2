/*
 * Stores the notify choice as the word "true" or "false"; reader and writer share one section and
 * key.
 */
#include "serversettings.h"

#include "platform/settingsstore.h"

namespace {

const QString Section = QStringLiteral("Server");
const QString NotifyKey = QStringLiteral("Notify When Fingered");

} // namespace

ServerSettings readServerSettings(const SettingsStore &store)
{
    ServerSettings settings;
    // The comparison is case-sensitive: "True" or "1" reads as off.
    settings.notifyWhenFingered = store.read(Section, NotifyKey) == QLatin1String("true");
    return settings;
}

void writeServerSettings(SettingsStore &store, const ServerSettings &settings)
{
    store.write(Section, NotifyKey,
                settings.notifyWhenFingered ? QStringLiteral("true") : QStringLiteral("false"));
}
