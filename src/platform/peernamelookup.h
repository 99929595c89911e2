#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QHostInfo;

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
    // Starts a lookup of address, unless one is under way already.
    virtual void lookUp(const QString &address) = 0;

signals:
    // The answer for address: its name, or empty when it has none.
    void found(const QString &address, const QString &name);
};

// Reverse lookups through the system's resolver. Answers are kept for a minute, so a caller
// that comes back needs no new lookup; small and short-lived, like the system's own caches.
class SystemPeerNameLookup final : public PeerNameLookup
{
    Q_OBJECT

public:
    using PeerNameLookup::PeerNameLookup;

    std::optional<QString> knownName(const QString &address) const override;
    void lookUp(const QString &address) override;

private slots:
    void hostFound(const QHostInfo &info);

private:
    struct Answer
    {
        QString name;
        QElapsedTimer age;
    };
    QHash<QString, Answer> answers;
    QHash<int, QString> lookups; // the address each running lookup is for, by lookup id
    QSet<QString> underWay;
};
