/*
 * Turns a stream of plan changes and callers into spaced-out notifications. An event that finds no
 * minute running is shown and starts one; later events only raise counters, which endMinuteIfDue()
 * sums up, clears and shows when the time is up. A minute that held nothing back ends in quiet.
 */
#include "notificationthrottle.h"

#include "desktopnotifier.h"
#include "messageboxes.h"

#include <QLocale>
#include <QStringList>
#include <QTimer>

NotificationThrottle::NotificationThrottle(DesktopNotifier *desktop, Clock now, QObject *parent)
    : QObject(parent), notifier(desktop), clock(std::move(now))
{
    minuteTimer = new QTimer(this);
    minuteTimer->setSingleShot(true);
    connect(minuteTimer, &QTimer::timeout, this, &NotificationThrottle::endMinuteIfDue);
}

void NotificationThrottle::planChanged(const QString &name)
{
    // Without a notifier nothing is counted and no minute starts, so show() is never reached with
    // a null pointer.
    if (!notifier)
        return;
    endMinuteIfDue(); // a timer that came late must not hold this one back
    // If the call above has just shown a sum, a new minute is running and this event is counted in
    // it.
    if (!minuteRuns()) {
        startMinute(clock());
        show(tr("%1 changed").arg(name));
        return;
    }
    ++plansChanged;
    lastPlan = name;
}

void NotificationThrottle::fingeredBy(const QString &name, const QString &address)
{
    if (!notifier)
        return;
    endMinuteIfDue();
    if (!minuteRuns()) {
        startMinute(clock());
        show(tr("Fingered by %1").arg(name));
        return;
    }
    ++fingered;
    lastCaller = name;
    // At the cap the set stops growing; an address already in it changes nothing, a new one sets
    // the flag.
    if (callerAddresses.size() < MostAddresses)
        callerAddresses.insert(address);
    else if (!callerAddresses.contains(address))
        tooManyAddresses = true;
}

void NotificationThrottle::endMinuteIfDue()
{
    if (!minuteRuns())
        return;
    const qint64 now = clock();
    if (now < minuteEnds) {
        // The timer and the clock can disagree, so the timer is set again for the rest: with
        // minuteEnds at 60000 and now at 59990, for 10 ms.
        minuteTimer->start(std::chrono::milliseconds(minuteEnds - now));
        return;
    }
    if (plansChanged == 0 && fingered == 0) {
        minuteEnds = 0; // a quiet minute: the next one is shown at once
        return;
    }
    // Must be read before the counters are cleared.
    const QString text = summary();
    plansChanged = 0;
    lastPlan.clear();
    fingered = 0;
    lastCaller.clear();
    callerAddresses.clear();
    tooManyAddresses = false;
    startMinute(now);
    show(text);
}

void NotificationThrottle::startMinute(qint64 now)
{
    minuteEnds = now + Period.count();
    minuteTimer->start(Period);
}

void NotificationThrottle::show(const QString &text)
{
    notifier->notify(applicationTitle(), text);
}

// One line for the watches and one for the callers, each as a single event would say it where
// there was one.
QString NotificationThrottle::summary() const
{
    const QLocale locale;
    QStringList lines;
    if (plansChanged == 1)
        lines << tr("%1 changed").arg(lastPlan);
    else if (plansChanged > 1)
        lines << tr("%1 watched plans changed").arg(locale.toString(plansChanged));
    if (fingered == 1) {
        lines << tr("Fingered by %1").arg(lastCaller);
    } else if (fingered > 1 && callerAddresses.size() == 1) {
        // One address may have come under several names; the latest is shown.
        lines << tr("Fingered %1 times by %2").arg(locale.toString(fingered), lastCaller);
    } else if (fingered > 1) {
        const QString addresses = tooManyAddresses
                                      ? locale.toString(MostAddresses) + u'+'
                                      : locale.toString(qsizetype(callerAddresses.size()));
        lines << tr("Fingered %1 times by %2 addresses").arg(locale.toString(fingered), addresses);
    }
    // Empty if both counts are 0, which endMinuteIfDue() rules out before calling.
    return lines.join(u'\n');
}
