#pragma once

class SettingsStore;

// What the user chose about the finger server beyond the profile, kept in the settings file's
// section "Server".
struct ServerSettings
{
    // Setup > Notify When Fingered: each caller is told on the desktop (throttled).
    bool notifyWhenFingered = false;
};

ServerSettings readServerSettings(const SettingsStore &store);
// Takes the values for the next flush of the store.
void writeServerSettings(SettingsStore &store, const ServerSettings &settings);
