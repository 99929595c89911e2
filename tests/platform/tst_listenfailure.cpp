/*
 * Checks how a listen error, alone or together with the port helper's answer, is turned into a
 * remedy. The table test builds failures by hand from errno values, so it needs no sockets or
 * privileges. The last test provokes real failures on a live listener and checks that it reports
 * the same remedies.
 */
#include "platform/listenfailure.h"
#include "platform/listeningsocket.h"

#include <QTcpServer>
#include <QtTest>

#include <cerrno>

// Whether a port the listener could not have is worth asking for again, and what the user can
// do otherwise, for each way a listen fails.
class TestListenFailure : public QObject
{
    Q_OBJECT

private slots:
    void remedyPerOutcome_data();
    void remedyPerOutcome();
    void listenerTellsAPortInUse();
};

// QTest columns and QFETCH carry values through Qt's meta-type system, which these declarations
// make both types known to.
Q_DECLARE_METATYPE(ListenFailure)
Q_DECLARE_METATYPE(ListenFailure::Remedy)

namespace {

// The error stays 0 for an outcome that brings no errno, such as NoAnswer.
PortHelperAnswer helperSays(PortHelperAnswer::Outcome outcome, int error = 0)
{
    PortHelperAnswer answer;
    answer.outcome = outcome;
    answer.error = error;
    return answer;
}

} // namespace

void TestListenFailure::remedyPerOutcome_data()
{
    using Outcome = PortHelperAnswer::Outcome;
    using Remedy = ListenFailure::Remedy;
    QTest::addColumn<ListenFailure>("failure");
    QTest::addColumn<Remedy>("remedy");

    QTest::newRow("nothing failed") << ListenFailure() << Remedy::None;
    QTest::newRow("own listen: in use")
        << ListenFailure::ownListen(EADDRINUSE) << Remedy::WaitForPort;
    // The first errno is the program's own refusal, the second the helper's. The helper's decides
    // here: EACCES then EADDRINUSE means waiting, while EACCES twice means repairing the helper.
    QTest::newRow("helper: in use")
        << ListenFailure::helperAnswer(EACCES, helperSays(Outcome::CouldNotBind, EADDRINUSE))
        << Remedy::WaitForPort;
    QTest::newRow("refused, no helper to ask")
        << ListenFailure::ownListen(EACCES) << Remedy::InstallHelper;
    QTest::newRow("refused by a policy")
        << ListenFailure::ownListen(EPERM) << Remedy::InstallHelper;
    QTest::newRow("helper missing")
        << ListenFailure::helperAnswer(EACCES, helperSays(Outcome::Missing, ENOENT))
        << Remedy::InstallHelper;
    QTest::newRow("helper could not run")
        << ListenFailure::helperAnswer(EACCES, helperSays(Outcome::CouldNotRun, EACCES))
        << Remedy::RepairHelper;
    QTest::newRow("helper without its capability")
        << ListenFailure::helperAnswer(EACCES, helperSays(Outcome::CouldNotBind, EACCES))
        << Remedy::RepairHelper;
    QTest::newRow("helper gave no socket")
        << ListenFailure::helperAnswer(EACCES, helperSays(Outcome::NoAnswer))
        << Remedy::RepairHelper;
    QTest::newRow("address not here") << ListenFailure::ownListen(EADDRNOTAVAIL) << Remedy::Other;
    QTest::newRow("out of descriptors") << ListenFailure::ownListen(EMFILE) << Remedy::Other;
}

void TestListenFailure::remedyPerOutcome()
{
    QFETCH(ListenFailure, failure);
    QFETCH(ListenFailure::Remedy, remedy);
    QCOMPARE(failure.remedy(), remedy);
    // Retrying is tied to one remedy: mayComeFree() must be false for every other row, including
    // the one where nothing failed.
    QCOMPARE(failure.mayComeFree(), remedy == ListenFailure::Remedy::WaitForPort);
}

// The listener names the failure it met, not only its text.
void TestListenFailure::listenerTellsAPortInUse()
{
    QTcpServer occupant;
    // Port 0 lets the system pick a free port, so the clash below is only with this occupant.
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    ListeningSocket listener;
    QVERIFY(!listener.listen(QHostAddress::LocalHost, occupant.serverPort()));
    QCOMPARE(listener.errorString(), QStringLiteral("The bound address is already in use"));
    QCOMPARE(listener.failure().remedy(), ListenFailure::Remedy::WaitForPort);

    occupant.close();
    QVERIFY(listener.listen(QHostAddress::LocalHost, occupant.serverPort()));
    // The same listener failed before, so a successful listen must clear both the stored failure
    // and its text.
    QCOMPARE(listener.failure().remedy(), ListenFailure::Remedy::None);
    QVERIFY(listener.errorString().isEmpty());

    ListeningSocket elsewhere;
    QVERIFY(!elsewhere.listen(QHostAddress(QStringLiteral("192.0.2.1")), 0));
    QCOMPARE(elsewhere.failure().remedy(), ListenFailure::Remedy::Other);
}

QTEST_GUILESS_MAIN(TestListenFailure)
#include "tst_listenfailure.moc"
