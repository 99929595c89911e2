#include "shell/terminationsignals.h"

#include "shell_windowfixture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalsReachTheEventLoop_data();
    void signalsReachTheEventLoop();
    void killedProgramStillStoresItsHistory();
};

void TestTerminationSignals::signalsReachTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestTerminationSignals::signalsReachTheEventLoop()
{
    QFETCH(int, signalNumber);
    TerminationSignals termination;
    QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
    ::raise(signalNumber);
    QVERIFY(requested.wait(5000));
    QCOMPARE(requested.size(), 1);
}

void TestTerminationSignals::killedProgramStillStoresItsHistory()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::terminationRequested, &window,
            &FingerWindow::close);
    window.fingerValues().UserRealName = QStringLiteral("Ann");

    QSignalSpy ended(&window, &FingerWindow::programEnded);
    ::raise(SIGTERM);
    QVERIFY(ended.wait(5000));
    QSettings stored(fixture.settings.fileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Finger/Real Name")).toString(), QStringLiteral("Ann"));
}

QTEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
