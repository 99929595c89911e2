#include "gui/urlopener.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The desktop's opener runs as a process of its own; whether it could open the address is
// known only when it ends, and a failure reaches the failure handler then, once.
class TestUrlOpener : public QObject
{
    Q_OBJECT

private slots:
    void openerOutcomeIsReported_data();
    void openerOutcomeIsReported();
    void openerGetsTheAddressAsItsOneArgument();
};

namespace {

// A stand-in opener: a shell script that writes its arguments to a file and exits as told.
QString writeOpener(const QTemporaryDir &dir, int exitCode)
{
    const QString path = dir.filePath(QStringLiteral("opener"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
        "exit "
        + QByteArray::number(exitCode) + "\n");
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

void TestUrlOpener::openerOutcomeIsReported_data()
{
    QTest::addColumn<QString>("opener"); // "exit N", or "missing"
    QTest::addColumn<bool>("fails");
    QTest::newRow("opened") << "exit 0" << false;
    QTest::newRow("nothing-to-open-it") << "exit 3" << true;
    QTest::newRow("action-failed") << "exit 4" << true;
    QTest::newRow("no-opener-installed") << "missing" << true;
}

void TestUrlOpener::openerOutcomeIsReported()
{
    QFETCH(QString, opener);
    QFETCH(bool, fails);
    QTemporaryDir dir;
    const QString program = opener == QLatin1String("missing")
                                ? dir.filePath(QStringLiteral("no-such-opener"))
                                : writeOpener(dir, opener.section(u' ', 1).toInt());
    const QUrl page(QStringLiteral("https://www.example.org/search.html"));

    QList<QUrl> failures;
    DesktopUrlOpener desktop(program);
    desktop.setFailureHandler([&](const QUrl &url) { failures << url; });
    desktop.openUrl(page);
    QVERIFY(failures.isEmpty()); // never before the opener has had its say
    if (fails)
        QTRY_COMPARE(failures, QList<QUrl> {page});
    else
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("args"))));
    QTest::qWait(100);
    QCOMPARE(failures.size(), fails ? 1 : 0);
}

void TestUrlOpener::openerGetsTheAddressAsItsOneArgument()
{
    QTemporaryDir dir;
    DesktopUrlOpener desktop(writeOpener(dir, 0));
    // Characters a shell would act on reach the opener as they are, in one argument.
    const QUrl page(QStringLiteral("https://www.example.org/a page;$(x)?q='1'&r=2#top"));
    desktop.openUrl(page);
    const QString written = dir.filePath(QStringLiteral("args"));
    QTRY_VERIFY(QFile::exists(written) && QFile(written).size() > 0);
    QFile args(written);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(args.readAll(), page.toString(QUrl::FullyEncoded).toUtf8() + '\n');
}

QTEST_MAIN(TestUrlOpener)
#include "tst_urlopener.moc"
