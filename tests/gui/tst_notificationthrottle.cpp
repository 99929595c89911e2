#include "gui/desktopnotifier.h"
#include "gui/notificationthrottle.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the desktop was shown, each with the second the test's clock said then.
struct RecordedNotifications final : DesktopNotifier
{
    void notify(const QString &title, const QString &text) override
    {
        shown << u"%1s %2|%3"_s.arg(QString::number(*now / 1000), title, text);
    }
    const qint64 *now = nullptr;
    QStringList shown;
};

// One step of a script: at a second, a watched plan that changed ("plan NAME"), a caller
// ("caller NAME ADDRESS"), or the minute's timer firing ("timer").
struct Step
{
    int second;
    QString what;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

// At most one notification a minute, the first after a quiet minute at once, the rest of that
// minute summed at its end, whichever part of the program they come from.
class TestNotificationThrottle : public QObject
{
    Q_OBJECT

private slots:
    void oneNotificationAMinute_data();
    void oneNotificationAMinute();
    void distinctAddressesAreCountedUpToTheirBound();
};

void TestNotificationThrottle::oneNotificationAMinute_data()
{
    QTest::addColumn<QList<Step>>("script");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("quiet-minutes-show-each-at-once")
        << QList<Step> {{0, u"plan bob@a.example"_s},
                        {60, u"timer"_s},
                        {75, u"caller b.example 10.0.0.2"_s},
                        {200, u"plan ann@c.example"_s}}
        << QStringList {u"0s Finger Wumble|bob@a.example changed"_s,
                        u"75s Finger Wumble|Fingered by b.example"_s,
                        u"200s Finger Wumble|ann@c.example changed"_s};
    // One more event in the minute is said as itself, at the minute's end.
    QTest::newRow("one-held-back-is-said-as-itself")
        << QList<Step> {{0, u"plan bob@a.example"_s},
                        {10, u"plan ann@a.example"_s},
                        {60, u"timer"_s}}
        << QStringList {u"0s Finger Wumble|bob@a.example changed"_s,
                        u"60s Finger Wumble|ann@a.example changed"_s};
    QTest::newRow("watches-summed") << QList<Step> {{0, u"plan p1@a.example"_s},
                                                    {1, u"plan p2@a.example"_s},
                                                    {2, u"plan p3@a.example"_s},
                                                    {59, u"plan p4@a.example"_s},
                                                    {60, u"timer"_s}}
                                    << QStringList {u"0s Finger Wumble|p1@a.example changed"_s,
                                                    u"60s Finger Wumble|3 watched plans changed"_s};
    QTest::newRow("callers-from-one-address-summed")
        << QList<Step> {{0, u"caller b.example 10.0.0.2"_s},
                        {5, u"caller 10.0.0.2 10.0.0.2"_s},
                        {6, u"caller b.example 10.0.0.2"_s},
                        {60, u"timer"_s}}
        << QStringList {u"0s Finger Wumble|Fingered by b.example"_s,
                        u"60s Finger Wumble|Fingered 2 times by b.example"_s};
    QTest::newRow("callers-from-many-addresses-summed")
        << QList<Step> {{0, u"caller a.example 10.0.0.1"_s},
                        {1, u"caller b.example 10.0.0.2"_s},
                        {2, u"caller c.example 10.0.0.3"_s},
                        {3, u"caller b.example 10.0.0.2"_s},
                        {60, u"timer"_s}}
        << QStringList {u"0s Finger Wumble|Fingered by a.example"_s,
                        u"60s Finger Wumble|Fingered 3 times by 2 addresses"_s};
    // Callers and watches share the one notification a minute.
    QTest::newRow("callers-and-watches-share-the-minute")
        << QList<Step> {{0, u"caller a.example 10.0.0.1"_s},
                        {10, u"plan bob@a.example"_s},
                        {20, u"caller b.example 10.0.0.2"_s},
                        {30, u"caller c.example 10.0.0.3"_s},
                        {60, u"timer"_s}}
        << QStringList {
               u"0s Finger Wumble|Fingered by a.example"_s,
               u"60s Finger Wumble|bob@a.example changed\nFingered 2 times by 2 addresses"_s};
    // A sum starts a minute of its own: what comes in it waits for that minute's end.
    QTest::newRow("a-sum-starts-a-new-minute")
        << QList<Step> {{0, u"plan p1@a.example"_s},
                        {30, u"plan p2@a.example"_s},
                        {60, u"timer"_s},
                        {61, u"plan p3@a.example"_s},
                        {120, u"timer"_s},
                        {180, u"timer"_s},
                        {181, u"plan p4@a.example"_s}}
        << QStringList {u"0s Finger Wumble|p1@a.example changed"_s,
                        u"60s Finger Wumble|p2@a.example changed"_s,
                        u"120s Finger Wumble|p3@a.example changed"_s,
                        u"181s Finger Wumble|p4@a.example changed"_s};
    // The clock decides, not the timer: one that fires early shows nothing yet, and an event
    // after a minute whose timer has not fired yet first lets that minute's sum go.
    QTest::newRow("early-timer-waits") << QList<Step> {{0, u"plan p1@a.example"_s},
                                                       {10, u"plan p2@a.example"_s},
                                                       {59, u"timer"_s},
                                                       {60, u"timer"_s}}
                                       << QStringList {u"0s Finger Wumble|p1@a.example changed"_s,
                                                       u"60s Finger Wumble|p2@a.example changed"_s};
    QTest::newRow("late-timer-lets-the-sum-go-first")
        << QList<Step> {{0, u"plan p1@a.example"_s},
                        {10, u"plan p2@a.example"_s},
                        {90, u"caller b.example 10.0.0.2"_s},
                        {150, u"timer"_s}}
        << QStringList {u"0s Finger Wumble|p1@a.example changed"_s,
                        u"90s Finger Wumble|p2@a.example changed"_s,
                        u"150s Finger Wumble|Fingered by b.example"_s};
}

void TestNotificationThrottle::oneNotificationAMinute()
{
    QFETCH(QList<Step>, script);
    QFETCH(QStringList, shown);
    qint64 now = 0;
    RecordedNotifications desktop;
    desktop.now = &now;
    NotificationThrottle throttle(&desktop, [&now] { return now; });
    for (const Step &step : script) {
        now = step.second * 1000LL;
        const QStringList words = step.what.split(u' ');
        if (words[0] == u"plan")
            throttle.planChanged(words[1]);
        else if (words[0] == u"caller")
            throttle.fingeredBy(words[1], words[2]);
        else
            throttle.endMinuteIfDue();
    }
    QCOMPARE(desktop.shown, shown);
}

// A crowd from a hundred thousand addresses and more is summed without keeping every one.
void TestNotificationThrottle::distinctAddressesAreCountedUpToTheirBound()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qint64 now = 0;
    RecordedNotifications desktop;
    desktop.now = &now;
    NotificationThrottle throttle(&desktop, [&now] { return now; });
    throttle.fingeredBy(u"first"_s, u"10.0.0.0"_s);
    const int callers = NotificationThrottle::MostAddresses + 5;
    for (int i = 1; i <= callers; ++i)
        throttle.fingeredBy(u"caller"_s, QString::number(i));
    now = 60'000;
    throttle.endMinuteIfDue();
    QCOMPARE(desktop.shown.size(), 2);
    QCOMPARE(desktop.shown[1], u"60s Finger Wumble|Fingered 100,005 times by 100,000+ addresses"_s);
    QLocale::setDefault(QLocale::c());
}

QTEST_GUILESS_MAIN(TestNotificationThrottle)
#include "tst_notificationthrottle.moc"
