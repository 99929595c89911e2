#include "shell/fingerwindow.h"
#include "shell/outputpane.h"
#include "shell/queryrequests.h"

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
    QueryRequests requests(window);

    requests.run({kind, QStringLiteral("127.0.0.1"), user});
    QCOMPARE(window.hostBox()->currentText(), QStringLiteral("127.0.0.1"));
    QCOMPARE(window.userBox()->text(), user);
    QTRY_COMPARE(server.received, line);
    QTRY_COMPARE(window.outputPane()->text(), QStringLiteral("Login: bob\r\n"));
    QTRY_VERIFY(!window.isBusy());
    QCOMPARE(window.hostBox()->itemText(0), QStringLiteral("127.0.0.1")); // in the history
}

void TestQueryRequests::requestsWhileBusyWaitTheirTurn()
{
    AnsweringServer server({"first piece\r\n", "last piece\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window);

    requests.run({Kind::Short, QStringLiteral("127.0.0.1"), QStringLiteral("alice")});
    QVERIFY(window.isBusy());
    requests.run({Kind::Long, QStringLiteral("127.0.0.1"), QStringLiteral("bob")});
    requests.run({Kind::Short, QStringLiteral("127.0.0.1"), QStringLiteral("carol")});
    QCOMPARE(requests.waitingCount(), 2);
    QCOMPARE(window.userBox()->text(), QStringLiteral("alice")); // untouched while it runs

    // Each one runs whole, in the order they came.
    QTRY_COMPARE(server.received, QByteArray("alice\r\n/w bob\r\ncarol\r\n"));
    QTRY_VERIFY(!window.isBusy());
    QCOMPARE(requests.waitingCount(), 0);
    QCOMPARE(window.userBox()->text(), QStringLiteral("carol"));
    QCOMPARE(window.outputPane()->text(), QStringLiteral("first piece\r\nlast piece\r\n"));
}

void TestQueryRequests::handedQueryBringsTheWindowBack()
{
    AnsweringServer server({"Login: bob\r\n"});
    QVERIFY(server.listen());
    WindowFixture fixture;
    fixture.services.fingerPort = server.port();
    FingerWindow &window = fixture.window();
    QueryRequests requests(window);

    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    requests.takeHandedQuery(QStringLiteral("finger://127.0.0.1/bob"));
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QTRY_COMPARE(server.received, QByteArray("bob\r\n"));
    QTRY_VERIFY(!window.isBusy());

    // A second start without a query only shows the window; a text that is no query (which
    // that start would have refused) runs nothing.
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    requests.takeHandedQuery(QString());
    QVERIFY(!window.isMinimized());
    requests.takeHandedQuery(QStringLiteral("bob@"));
    QVERIFY(!window.isBusy());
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
    QueryRequests requests(window);

    QCOMPARE(requests.takeHandedQuery(QStringLiteral("running@127.0.0.1")), QString());
    QVERIFY(window.isBusy());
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
    QCOMPARE(window.userBox()->text(), QStringLiteral("running"));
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
    QueryRequests requests(window);
    OutputPane &pane = *window.outputPane();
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

    pointAndClick(pane, lineStart + line.indexOf(u"finger://127.0.0.1:80") + 2);
    QVERIFY2(window.statusText().contains(u"port"), qPrintable(window.statusText()));
    QVERIFY(!window.isBusy());

    pointAndClick(pane, lineStart + line.indexOf(u"finger://127.0.0.1/bob") + 2);
    QTRY_COMPARE(server.received, QByteArray("bob\r\n"));
    QTRY_COMPARE(pane.text(), QStringLiteral("Login: bob\r\n"));
    QCOMPARE(fixture.urls.opened.size(), 1);
}

QTEST_MAIN(TestQueryRequests)
#include "tst_queryrequests.moc"
