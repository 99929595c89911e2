#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// Finds the host names of callers' addresses by reverse lookup, without blocking: lookUp()
// starts a lookup and found() brings its answer. A name is passed on as the lookup gave it;
// whoever shows it decides whether it looks sane.
class PeerNameLookup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The answer an earlier lookup gave for address, while it is kept: the name, or empty when
    // the address has none. Nothing when no answer is known.
    virtual std::optional<QString> knownName(const QString &address) const = 0;
    // Starts a lookup of address, unless one is under way already. False when no answer will
    // come: too many lookups wait already, so this one is not made.
    virtual bool lookUp(const QString &address) = 0;

signals:
    // The answer for address: its name, or empty when it has none.
    void found(const QString &address, const QString &name);
};

// Reverse lookups through the system's resolver, on a few threads of their own with a short
// queue: a resolver that never answers holds those threads, never the program. Lookups beyond
// the queue are not made (the caller is logged by address), and lookups still running when
// this object goes are abandoned, not awaited, so that they cannot hold the program at exit.
// Answers are kept for a minute, so a caller that comes back needs no new lookup; small and
// short-lived, like the system's own caches.
class SystemPeerNameLookup final : public PeerNameLookup
{
    Q_OBJECT

public:
    explicit SystemPeerNameLookup(QObject *parent = nullptr);
    ~SystemPeerNameLookup() override;

    std::optional<QString> knownName(const QString &address) const override;
    bool lookUp(const QString &address) override;

    // Lookups that run at once, and lookups that may wait for one of them.
    static constexpr int Threads = 4;
    static constexpr int MostQueued = 32;

private:
    struct Work;
    void answered(const QString &address, const QString &name);

    struct Answer
    {
        QString name;
        QElapsedTimer age;
    };
    QHash<QString, Answer> answers;
    QSet<QString> underWay;
    std::shared_ptr<Work> work; // shared with the threads, which may outlive this object
};
