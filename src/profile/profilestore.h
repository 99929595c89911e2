#pragma once

#include <QStringList>

class SettingsStore;
struct FingerValues;

// Reads the four profile values (section "Finger") and the 20 host slots (section "Setup");
// a key never written reads as the empty text.
void readFingerValues(const SettingsStore &store, FingerValues &values);

// Writes the four profile values and all 20 host slots, empty ones included, to the file in
// one go. The reason of a failure comes back, nothing when all went well, so that the exit can
// tell the user and still go on.
QStringList writeFingerValues(SettingsStore &store, const FingerValues &values);

// The key of host slot n: "Host List0" to "Host List19".
QString hostSlotKey(int slot);
