#include "peernamelookup.h"

#include <QHostAddress>
#include <QHostInfo>

namespace {

constexpr qint64 MaxAgeMs = 60000;
constexpr qsizetype MaxAnswers = 256;

} // namespace

std::optional<QString> SystemPeerNameLookup::knownName(const QString &address) const
{
    const auto found = answers.constFind(address);
    if (found == answers.constEnd() || found->age.hasExpired(MaxAgeMs))
        return std::nullopt;
    return found->name;
}

void SystemPeerNameLookup::lookUp(const QString &address)
{
    if (address.isEmpty() || underWay.contains(address))
        return;
    underWay.insert(address);
    // (The functor form of lookupHost loses memory when its answer never comes, hence the slot
    // by name.)
    lookups.insert(QHostInfo::lookupHost(address, this, SLOT(hostFound(QHostInfo))), address);
}

void SystemPeerNameLookup::hostFound(const QHostInfo &info)
{
    const QString address = lookups.take(info.lookupId());
    if (address.isEmpty())
        return;
    underWay.remove(address);
    // Without a name the lookup gives the address back.
    QString name = info.hostName();
    if (info.error() != QHostInfo::NoError || QHostAddress(name) == QHostAddress(address))
        name.clear();
    if (answers.size() >= MaxAnswers)
        answers.clear();
    QElapsedTimer age;
    age.start();
    answers.insert(address, {name, age});
    emit found(address, name);
}
