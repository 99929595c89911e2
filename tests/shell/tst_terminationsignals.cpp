#include "client/visibletext.h"
#include "platform/terminationsignals.h"
#include "shell/application.h"

#include "shell_windowfixture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

// Catches what the program writes to its standard error while it lives.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        file.open();
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }

    QString text()
    {
        restore();
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        saved = -1;
    }

    QTemporaryFile file;
    int saved = -1;
};

// The end of the program as a signal brings it about; `code` is what the program would exit
// with, -1 until then.
struct SignalledEnd
{
    explicit SignalledEnd(FingerWindow &window)
    {
        endOnTerminationSignals(termination, window, [this](int exitCode) { code = exitCode; });
    }
    bool wait()
    {
        return QTest::qWaitFor([this] { return code >= 0; }, 5000);
    }

    TerminationSignals termination;
    int code = -1;
};

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalsReachTheEventLoop_data();
    void signalsReachTheEventLoop();
    void killedProgramStillStoresItsHistory();
    void signalledEndNeverWaitsOnABox_data();
    void signalledEndNeverWaitsOnABox();
};

void TestTerminationSignals::signalsReachTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("sigterm") << SIGTERM;
    QTest::newRow("sigint") << SIGINT;
    QTest::newRow("sighup") << SIGHUP;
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
    SignalledEnd end(window);
    window.fingerValues().realName = QStringLiteral("Ann");

    ::raise(SIGTERM);
    QVERIFY(end.wait());
    QCOMPARE(end.code, 0);
    QSettings stored(fixture.settings.fileName(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Finger/Real Name")).toString(), QStringLiteral("Ann"));
    QVERIFY(fixture.boxes.shown.isEmpty());
}

// A logout must not hang on a box nobody will answer: what could not be stored is told on
// standard error, and the program ends with a failure.
void TestTerminationSignals::signalledEndNeverWaitsOnABox_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("folder"); // the settings folder, where a file is in the way
    QTest::newRow("sigterm") << SIGTERM << "config";
    QTest::newRow("sighup") << SIGHUP << "config";
    QTest::newRow("sigint") << SIGINT << "config";
    // The path goes to the terminal in caret notation, so it cannot retitle or clear it.
    QTest::newRow("escapes-in-the-path") << SIGTERM << "con\x1b]0;x\afig\x1b[2J";
}

void TestTerminationSignals::signalledEndNeverWaitsOnABox()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, folder);
    WindowFixture fixture;
    // A file where the settings folder should be: not even root can write there.
    QFile blocker(fixture.dir.filePath(folder));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettingsStore unwritable(fixture.dir.filePath(folder + QStringLiteral("/fw/settings.conf")));
    fixture.services.settings = &unwritable;
    FingerWindow &window = fixture.window();
    SignalledEnd end(window);

    StandardErrorCapture standardError;
    ::raise(signalNumber);
    QVERIFY(end.wait());
    const QString told = standardError.text();
    QCOMPARE(end.code, 1);
    QCOMPARE(fixture.boxes.shown.size(), 0);
    QVERIFY2(told.contains(QStringLiteral("could not be saved")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("is a file, not a folder")), qPrintable(told));
    QVERIFY2(told.contains(visibleLine(folder)), qPrintable(told));
    QVERIFY2(
        std::none_of(told.cbegin(), told.cend(),
                     [](QChar c) { return c != u'\n' && c.category() == QChar::Other_Control; }),
        qPrintable(told));

    // The window stored once; closing it afterwards neither stores nor asks again.
    window.close();
    QCOMPARE(fixture.boxes.shown.size(), 0);
}

QTEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
