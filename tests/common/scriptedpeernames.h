#pragma once

#include "platform/peernamelookup.h"

#include <QStringList>

#include <utility>

// Reverse lookups that answer when the test says so, and with the name it gives.
class ScriptedPeerNames final : public PeerNameLookup
{
public:
    std::optional<QString> knownName(const QString &) const override { return std::nullopt; }
    bool lookUp(const QString &address) override
    {
        if (!asked.contains(address))
            asked.append(address);
        return true;
    }

    // Answers every lookup asked for so far: the name, or empty for an address without one.
    void answer(const QString &name)
    {
        for (const QString &address : std::exchange(asked, QStringList()))
            emit found(address, name);
    }

    QStringList asked; // addresses looked for and not answered yet
};
