#include "shell/fingerwindow.h"
#include "shell/terminationsignals.h"

#include "platform/clipboard.h"
#include "platform/settingsstore.h"

#include "scriptedmessageboxes.h"

#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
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
    QTemporaryDir dir;
    ScriptedMessageBoxes boxes;
    QSettingsStore settings(dir.filePath(QStringLiteral("settings.conf")));
    SystemClipboard clipboard;
    ShellServices services;
    services.messageBoxes = &boxes;
    services.settings = &settings;
    services.clipboard = &clipboard;
    services.listenAddress = QHostAddress::LocalHost;
    services.listenPort = 0;

    FingerWindow window(services);
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::terminationRequested, &window,
            &FingerWindow::close);
    window.start();
    window.fingerValues().UserRealName = QStringLiteral("Ann");

    QSignalSpy ended(&window, &FingerWindow::programEnded);
    ::raise(SIGTERM);
    QVERIFY(ended.wait(5000));
    QSettings stored(settings.fileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Finger/Real Name")).toString(), QStringLiteral("Ann"));
}

QTEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
