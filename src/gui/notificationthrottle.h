#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>

class DesktopNotifier;
class QTimer;

// Every desktop notification of the program goes through here, so that fifty changing watches
// or a crowd of callers cannot bury the desktop: at most one notification a minute. The first
// after a quiet minute is shown at once; what comes in the rest of that minute is summed into
// one notification at its end ("3 watched plans changed"), and that one starts a new minute.
class NotificationThrottle final : public QObject
{
    Q_OBJECT

public:
    // The time in milliseconds since the epoch; tests hand in a clock of their own.
    using Clock = std::function<qint64()>;
    static constexpr std::chrono::milliseconds Period = std::chrono::minutes(1);
    // Distinct callers' addresses a summed minute tells apart; past them it says "100,000+".
    static constexpr int MostAddresses = 100'000;

    // Without a notifier nothing is shown.
    NotificationThrottle(DesktopNotifier *notifier, Clock clock, QObject *parent = nullptr);

    // A watched query's answer changed: "bob@example.org changed".
    void planChanged(const QString &name);
    // A caller asked the finger server: "Fingered by bob.example.org". The name is what the
    // caller is logged under, the address what tells callers apart in a sum.
    void fingeredBy(const QString &name, const QString &address);

    // Shows the sum of the minute once the clock says it is over. The minute's timer calls
    // it; a test that moves its clock calls it itself.
    void endMinuteIfDue();

private:
    bool minuteRuns() const { return minuteEnds != 0; }
    void startMinute(qint64 now);
    void show(const QString &text);
    QString summary() const;

    DesktopNotifier *notifier;
    Clock clock;
    QTimer *minuteTimer = nullptr;
    qint64 minuteEnds = 0; // while a minute runs: when; 0 while quiet

    // What the running minute has held back.
    int plansChanged = 0;
    QString lastPlan;
    int fingered = 0;
    QString lastCaller;
    QSet<QString> callerAddresses;
    bool tooManyAddresses = false;
};
