#include "shell/fingerwindow.h"
#include "shell/queryrequests.h"

#include "pane/outputpane.h"

#include "answeringserver.h"
#include "shell_windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>

using Kind = FingerQuery::Kind;
Q_DECLARE_METATYPE(Kind)

class TestQueryRequests : public QObject
{
    Q_OBJECT

private slots:
    void requestFillsTheBoxesAndRuns_data();
    void requestFillsTheBoxesAndRuns();
    void requestsWhileBusyWaitTheirTurn();
    void handedQueryBringsTheWindowBack();
    void handedQueriesAreRefusedPastTheWaitingLimit();
    void linksInThePaneRunOrOpen();
    void otherPortIsAskedFirst_data();
    void otherPortIsAskedFirst();
    void port79IsNotAsked_data();
    void port79IsNotAsked();
    void questionWaitsItsTurn();
};

void TestQueryRequests::requestFillsTheBoxesAndRuns_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("line"); // what the server receives

    QTest::newRow("short") << Kind::Short << "bob" << QByteArray("bob\r\n");
    QTest::newRow("short-no-user") << Kind::Short << "" << QByteArray("\r\n");
    QTest::newRow("long") << Kind::Long << "bob" << QByteArray("/w bob\r\n");
    QTest::newRow("long-no-user") << Kind::Long << "" << QByteArray("/w \r\n");
    QTest::newRow("forwarding") << Kind::Short << "bob@inner" << QByteArray("bob@inner\r\n");
}

void TestQueryRequests::requestFillsTheBoxesAndRuns()
{
    QFETCH(Kind, kind);
    QFETCH(QString, user);
    QFETCH(QByteArray, line);
    AnsweringServer server({"Login: bob\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window, fixture.boxes);

    requests.run({kind, QStringLiteral("127.0.0.1"), user});
    QCOMPARE(hostBoxOf(window)->currentText(), QStringLiteral("127.0.0.1"));
    QCOMPARE(userBoxOf(window)->text(), user);
    QTRY_COMPARE(server.received, line);
    QTRY_COMPARE(paneOf(window)->text(), QStringLiteral("Login: bob\r\n"));
    QTRY_VERIFY(!isBusy(window));
    QCOMPARE(hostBoxOf(window)->itemText(0), QStringLiteral("127.0.0.1")); // in the history
}

void TestQueryRequests::requestsWhileBusyWaitTheirTurn()
{
    AnsweringServer server({"first piece\r\n", "last piece\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window, fixture.boxes);

    requests.run({Kind::Short, QStringLiteral("127.0.0.1"), QStringLiteral("alice")});
    QVERIFY(isBusy(window));
    requests.run({Kind::Long, QStringLiteral("127.0.0.1"), QStringLiteral("bob")});
    requests.run({Kind::Short, QStringLiteral("127.0.0.1"), QStringLiteral("carol")});
    QCOMPARE(requests.waitingCount(), 2);
    QCOMPARE(userBoxOf(window)->text(), QStringLiteral("alice")); // untouched while it runs

    // Each one runs whole, in the order they came.
    QTRY_COMPARE(server.received, QByteArray("alice\r\n/w bob\r\ncarol\r\n"));
    QTRY_VERIFY(!isBusy(window));
    QCOMPARE(requests.waitingCount(), 0);
    QCOMPARE(userBoxOf(window)->text(), QStringLiteral("carol"));
    QCOMPARE(paneOf(window)->text(), QStringLiteral("first piece\r\nlast piece\r\n"));
}

void TestQueryRequests::handedQueryBringsTheWindowBack()
{
    AnsweringServer server({"Login: bob\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window, fixture.boxes);

    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    requests.takeHandedQuery(QStringLiteral("finger://127.0.0.1/bob"));
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QTRY_COMPARE(server.received, QByteArray("bob\r\n"));
    QTRY_VERIFY(!isBusy(window));

    // A second start without a query only shows the window; a text that is no query (which
    // that start would have refused) runs nothing.
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    requests.takeHandedQuery(QString());
    QVERIFY(!window.isMinimized());
    requests.takeHandedQuery(QStringLiteral("bob@"));
    QVERIFY(!isBusy(window));
    QCOMPARE(requests.waitingCount(), 0);
    QCOMPARE(server.received, QByteArray("bob\r\n"));
}

void TestQueryRequests::handedQueriesAreRefusedPastTheWaitingLimit()
{
    // A server that never answers keeps the first query running and the rest waiting.
    AnsweringServer server({});
    server.setSilent(true);
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window, fixture.boxes);

    QCOMPARE(requests.takeHandedQuery(QStringLiteral("running@127.0.0.1")), QString());
    QVERIFY(isBusy(window));
    for (int n = 0; n < QueryRequests::MostWaiting; ++n)
        QCOMPARE(requests.takeHandedQuery(QStringLiteral("user%1@127.0.0.1").arg(n)), QString());
    QCOMPARE(requests.waitingCount(), QueryRequests::MostWaiting);

    QVERIFY(requests.takeHandedQuery(QStringLiteral("more@127.0.0.1")).contains("waiting"));
    QVERIFY(requests.takeHandedQuery(QStringLiteral("bob@")).contains("names no host"));
    QCOMPARE(requests.waitingCount(), QueryRequests::MostWaiting);
    // Bringing the window forward is still taken.
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    QCOMPARE(requests.takeHandedQuery(QString()), QString());
    QVERIFY(!window.isMinimized());
    QCOMPARE(userBoxOf(window)->text(), QStringLiteral("running"));
}

namespace {

// Moves the pointer over the character at position, as the pointer moves, and clicks there.
void pointAndClick(OutputPane &pane, qsizetype position, bool click = true)
{
    pane.scrollToShow(position);
    const QPoint point = pane.characterRect(position).center();
    QMouseEvent move(QEvent::MouseMove, point, pane.viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &move);
    if (click)
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, point);
}

} // namespace

// A web link goes to the desktop as shown; a finger link runs in the window as a handed query
// does, and one the program cannot take says why in the status line.
void TestQueryRequests::linksInThePaneRunOrOpen()
{
    AnsweringServer server({"Login: bob\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window, fixture.boxes);
    OutputPane &pane = *paneOf(window);
    const QString line = QStringLiteral("see <https://example.org/a?b=1&c=d>, "
                                        "finger://127.0.0.1:80/x or finger://127.0.0.1/bob.");
    pane.appendLine(line);
    const qsizetype lineStart = pane.paneText().lineStart(pane.paneText().lineCount() - 2);
    const QString ready = window.statusText();

    const qsizetype https = lineStart + line.indexOf(u"https");
    pointAndClick(pane, https + 10, false);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("https://example.org/a?b=1&c=d"));
    QCOMPARE(window.statusText(), ready);
    pointAndClick(pane, https + 3);
    QCOMPARE(fixture.urls.opened, QStringList {QStringLiteral("https://example.org/a?b=1&c=d")});
    pointAndClick(pane, lineStart + 1, false);
    QCOMPARE(window.statusBar()->currentMessage(), QString());

    // A link to another port runs only once the user agrees, which the box's default does not.
    pointAndClick(pane, lineStart + line.indexOf(u"finger://127.0.0.1:80") + 2);
    QTRY_COMPARE(window.statusText(), QStringLiteral("Finger to 127.0.0.1:80 cancelled"));
    QCOMPARE(fixture.boxes.shown.size(), 1);
    QCOMPARE(fixture.boxes.shown.first().style, BoxStyle::Confirm);
    QVERIFY(!isBusy(window));

    pointAndClick(pane, lineStart + line.indexOf(u"finger://127.0.0.1/bob") + 2);
    QTRY_COMPARE(server.received, QByteArray("bob\r\n"));
    QTRY_COMPARE(pane.text(), QStringLiteral("Login: bob\r\n"));
    QCOMPARE(fixture.urls.opened.size(), 1);
}

// A query from outside the window to a port other than 79 goes there only when the user agrees
// in a box that names host and port; whatever the answer, the second start that handed it on
// has had its answer already. The default port points nowhere, so only the port named reaches
// the server.
// clang-format off
void TestQueryRequests::otherPortIsAskedFirst_data()
{
    QTest::addColumn<QString>("query"); // "%1" stands for the server's port
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<QString>("host");     // as the host box and the status line show it
    QTest::addColumn<QByteArray>("line");  // what the server receives; empty: nothing is sent
    QTest::addColumn<QString>("question");  // the start of the box's text

    QTest::newRow("link-agreed") << "finger://127.0.0.1:%1/bob" << BoxAnswer::Ok
                                 << "127.0.0.1:%1" << QByteArray("bob\r\n")
                                 << "Send the finger query \"bob\" to 127.0.0.1 on port %1?\n\n";
    QTest::newRow("link-cancelled") << "finger://127.0.0.1:%1/bob" << BoxAnswer::Cancel
                                    << "127.0.0.1:%1" << QByteArray()
                                    << "Send the finger query \"bob\" to 127.0.0.1 on port %1?";
    QTest::newRow("plain-cancelled") << "bob@127.0.0.1:0%1" << BoxAnswer::Cancel
                                     << "127.0.0.1:0%1" << QByteArray() << "Send the finger query";
    QTest::newRow("plain-agreed-no-user") << "127.0.0.1:%1" << BoxAnswer::Ok << "127.0.0.1:%1"
                                          << QByteArray("\r\n")
                                          << "Finger 127.0.0.1 on port %1?\n\n";
    QTest::newRow("long-names-its-line") << "/W bob@127.0.0.1:%1" << BoxAnswer::Ok
                                         << "127.0.0.1:%1" << QByteArray("/w bob\r\n")
                                         << "Send the finger query \"/w bob\" to 127.0.0.1";
    QTest::newRow("ipv6-agreed") << "finger://[::1]:%1/bob" << BoxAnswer::Ok << "[::1]:%1"
                                 << QByteArray("bob\r\n")
                                 << "Send the finger query \"bob\" to ::1 on port %1?";
    // A host that looks like another is named with the ASCII form it is looked up by.
    QTest::newRow("look-alike-host-cancelled")
        << QString::fromUtf8("bob@\u0430pple.example:%1") << BoxAnswer::Cancel
        << QString::fromUtf8("\u0430pple.example:%1") << QByteArray()
        << QString::fromUtf8("Send the finger query \"bob\" to \u0430pple.example "
                             "(xn--pple-43d.example) on port %1?");
}
// clang-format on

void TestQueryRequests::otherPortIsAskedFirst()
{
    QFETCH(QString, query);
    QFETCH(BoxAnswer, answer);
    QFETCH(QString, host);
    QFETCH(QByteArray, line);
    QFETCH(QString, question);

    AnsweringServer server({"Login: bob\r\n"});
    const bool ipv6 = query.contains(u'[');
    if (!server.listen(ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost))
        QSKIP("this machine has no IPv6 loopback");
    const QString port = QString::number(server.port());
    query.replace(QLatin1String("%1"), port);
    host.replace(QLatin1String("%1"), port);
    question.replace(QLatin1String("%1"), port);
    WindowFixture fixture;
    fixture.services.fingerPort = closedLoopbackPort();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window, fixture.boxes);
    const QString hostBefore = hostBoxOf(window)->currentText();
    fixture.boxes.answers = {answer};

    QCOMPARE(requests.takeHandedQuery(query), QString());
    QVERIFY(fixture.boxes.shown.isEmpty()); // the second start is answered before any box
    QTRY_COMPARE(fixture.boxes.shown.size(), 1);
    const ScriptedMessageBoxes::Shown &box = fixture.boxes.shown.first();
    QCOMPARE(box.style, BoxStyle::Confirm);
    QCOMPARE(box.parent.data(), &window);
    QVERIFY2(box.text.startsWith(question), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("port %1 may read its line as a command").arg(port)),
             qPrintable(box.text));

    if (line.isEmpty()) {
        QCOMPARE(window.statusText(), QStringLiteral("Finger to %1 cancelled").arg(host));
        QVERIFY(!isBusy(window));
        QCOMPARE(requests.waitingCount(), 0);
        QCOMPARE(hostBoxOf(window)->currentText(), hostBefore);
        QCOMPARE(hostBoxOf(window)->count(), 0); // nothing entered the history
        QTest::qWait(100);
        QCOMPARE(server.callersGone, 0);
        QCOMPARE(server.received, QByteArray());
        return;
    }
    QTRY_COMPARE(server.received, line);
    QTRY_COMPARE(window.statusText(), QStringLiteral("Finger Wumble Finger Client 1.0"));
    QCOMPARE(paneOf(window)->text(), QStringLiteral("Login: bob\r\n"));
    QCOMPARE(hostBoxOf(window)->currentText(), host);
    QCOMPARE(hostBoxOf(window)->itemText(0), host);
    QCOMPARE(fixture.boxes.shown.size(), 1);
}

// Port 79, named or not, is where finger queries go: no box stands in the way.
// clang-format off
void TestQueryRequests::port79IsNotAsked_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("hostShown");

    // The link's port 79 is the default port, which here is the test server's.
    QTest::newRow("link-port-79") << "finger://127.0.0.1:79/bob" << "127.0.0.1";
    QTest::newRow("link-port-079") << "finger://127.0.0.1:079/bob" << "127.0.0.1";
    QTest::newRow("link-without-port") << "finger://127.0.0.1/bob" << "127.0.0.1";
    QTest::newRow("plain-without-port") << "bob@127.0.0.1" << "127.0.0.1";
    // Named in the plain form it stays in the host, and goes to the real port 79.
    QTest::newRow("plain-port-79") << "bob@127.0.0.1:79" << "127.0.0.1:79";
}
// clang-format on

void TestQueryRequests::port79IsNotAsked()
{
    QFETCH(QString, query);
    QFETCH(QString, hostShown);

    AnsweringServer server({"Login: bob\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window, fixture.boxes);

    QCOMPARE(requests.takeHandedQuery(query), QString());
    QVERIFY(isBusy(window)); // started at once, as before
    QCOMPARE(hostBoxOf(window)->currentText(), hostShown);
    QTRY_VERIFY(!isBusy(window));
    QVERIFY(fixture.boxes.shown.isEmpty());
    if (!hostShown.contains(u':'))
        QCOMPARE(server.received, QByteArray("bob\r\n"));
}

// A query to another port that arrives while one runs waits its turn like any other, and is
// asked about only then; a query behind it waits for the answer.
void TestQueryRequests::questionWaitsItsTurn()
{
    AnsweringServer server({"first piece\r\n", "last piece\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window, fixture.boxes);
    fixture.boxes.answers = {BoxAnswer::Ok};

    const QString port = QString::number(server.port());
    requests.run({Kind::Short, QStringLiteral("127.0.0.1"), QStringLiteral("alice")});
    QVERIFY(isBusy(window));
    QCOMPARE(requests.takeHandedQuery("bob@127.0.0.1:" + port), QString());
    QCOMPARE(requests.takeHandedQuery(QStringLiteral("carol@127.0.0.1")), QString());
    QCOMPARE(requests.waitingCount(), 2);
    QTest::qWait(50);
    QVERIFY(fixture.boxes.shown.isEmpty());

    QTRY_COMPARE(server.received, QByteArray("alice\r\nbob\r\ncarol\r\n"));
    QCOMPARE(fixture.boxes.shown.size(), 1);
    QVERIFY(fixture.boxes.shown.first().text.contains("127.0.0.1 on port " + port));
    QTRY_VERIFY(!isBusy(window));
    QCOMPARE(requests.waitingCount(), 0);
}

QTEST_MAIN(TestQueryRequests)
#include "tst_queryrequests.moc"
