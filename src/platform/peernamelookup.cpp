#include "peernamelookup.h"

#include "socketaddress.h"

#include <QHostAddress>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace {

constexpr qint64 MaxAgeMs = 60000;
constexpr qsizetype MaxAnswers = 256;

// The name of an address, or empty when it has none or the resolver fails. Blocks for as long
// as the resolver takes.
QString reverseLookup(const QString &address)
{
    QHostAddress host(address);
    bool isIpv4 = false;
    const quint32 ipv4 = host.toIPv4Address(&isIpv4);
    if (isIpv4)
        host = QHostAddress(ipv4); // an IPv4-mapped address is looked up as the IPv4 one
    else if (host.protocol() != QAbstractSocket::IPv6Protocol)
        return {};
    sockaddr_storage storage;
    const socklen_t length = socketaddress::toSockaddr(host, 0, storage);
    char name[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&storage), length, name, sizeof name,
                      nullptr, 0, NI_NAMEREQD)
        != 0)
        return {};
    return QString::fromUtf8(name);
}

} // namespace

// What the lookup threads share with the object that hands them work. The object leaves it
// when it goes; threads still in the resolver then find nobody to answer and end.
struct SystemPeerNameLookup::Work
{
    std::mutex mutex;
    std::condition_variable hasWork;
    std::deque<QString> queue;
    int threads = 0;
    int idleThreads = 0;
    SystemPeerNameLookup *owner = nullptr; // nobody once the object is gone

    static void serve(const std::shared_ptr<Work> &work)
    {
        std::unique_lock lock(work->mutex);
        for (;;) {
            ++work->idleThreads;
            work->hasWork.wait(lock, [&] { return !work->queue.empty() || !work->owner; });
            --work->idleThreads;
            if (!work->owner)
                break;
            const QString address = work->queue.front();
            work->queue.pop_front();
            lock.unlock();
            const QString name = reverseLookup(address);
            lock.lock();
            // Posted while the lock is held: the owner cannot be destroyed meanwhile, and a
            // destroyed owner takes its posted calls with it.
            if (SystemPeerNameLookup *owner = work->owner) {
                QMetaObject::invokeMethod(
                    owner, [owner, address, name] { owner->answered(address, name); },
                    Qt::QueuedConnection);
            }
        }
        --work->threads;
    }
};

SystemPeerNameLookup::SystemPeerNameLookup(QObject *parent)
    : PeerNameLookup(parent), work(std::make_shared<Work>())
{
    work->owner = this;
}

SystemPeerNameLookup::~SystemPeerNameLookup()
{
    const std::lock_guard lock(work->mutex);
    work->owner = nullptr;
    work->queue.clear();
    work->hasWork.notify_all();
}

std::optional<QString> SystemPeerNameLookup::knownName(const QString &address) const
{
    const auto found = answers.constFind(address);
    if (found == answers.constEnd() || found->age.hasExpired(MaxAgeMs))
        return std::nullopt;
    return found->name;
}

bool SystemPeerNameLookup::lookUp(const QString &address)
{
    if (address.isEmpty())
        return false;
    if (underWay.contains(address))
        return true;
    const std::lock_guard lock(work->mutex);
    const int waiting = int(work->queue.size()) - work->idleThreads;
    if (waiting >= MostQueued)
        return false;
    work->queue.push_back(address);
    underWay.insert(address);
    if (work->idleThreads < int(work->queue.size()) && work->threads < Threads) {
        ++work->threads;
        // Detached: a thread in a resolver that never answers must not hold the program.
        std::thread(&Work::serve, work).detach();
    }
    work->hasWork.notify_one();
    return true;
}

void SystemPeerNameLookup::answered(const QString &address, const QString &name)
{
    underWay.remove(address);
    if (answers.size() >= MaxAnswers)
        answers.clear();
    QElapsedTimer age;
    age.start();
    answers.insert(address, {name, age});
    emit found(address, name);
}
