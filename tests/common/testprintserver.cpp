/*
 * Runs a private cupsd out of a temporary folder and steers it with the CUPS command-line tools
 * and libcups. start() checks what the server needs, writes its two configuration files, launches
 * it and polls its socket, then points CUPS_SERVER there. The queue methods, which go through
 * run(), and the job queries find the server only by that variable, so start() must have returned
 * true before they are used. start() and run() leave the reason for a failure in `error`.
 */
#include "testprintserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTest>

#include <cups/cups.h>

#include <unistd.h>

namespace {

// start() refuses to run without this file, because addPdfQueue() hands it to lpadmin as the
// driver of each new queue.
const QString PdfDriver = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

// Searches these two folders only and ignores PATH, which for many users lacks /usr/sbin. Returns
// an empty string when the program is in neither.
QString systemProgram(const QString &name)
{
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

// Replaces a file that already exists. Only a negative count from write() is an error, so an empty
// text would still succeed.
bool writeFile(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

TestPrintServer::TestPrintServer() = default;

// A server that never started, or has already ended, is left alone. Otherwise it gets ten seconds
// to shut down by itself before it is killed. `folder` is declared before `cupsd` and so is
// destroyed after it, which keeps the server's files in place until the process is gone.
TestPrintServer::~TestPrintServer()
{
    if (cupsd.state() != QProcess::NotRunning) {
        cupsd.terminate();
        if (!cupsd.waitForFinished(10000)) {
            cupsd.kill();
            cupsd.waitForFinished(5000);
        }
    }
}

bool TestPrintServer::start()
{
    const QString daemon = systemProgram(QStringLiteral("cupsd"));
    if (daemon.isEmpty() || systemProgram(QStringLiteral("lpadmin")).isEmpty()
        || !QFileInfo::exists(PdfDriver)) {
        error = QStringLiteral("cupsd, lpadmin or the generic PDF printer driver is not "
                               "installed (packages cups-daemon, cups-client, cups-filters)");
        return false;
    }
    if (::geteuid() != 0) {
        error = QStringLiteral("cupsd runs its filters as the user lp, which only root can do");
        return false;
    }
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    // The filters, run as lp, pass through this folder to their own.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                             | QFile::ExeOther);
    const QDir root(folder.path());
    // mkpath() creates the parents too, so "root/ppd" also makes "root". The names must match the
    // folders set in cups-files.conf below.
    for (const char *sub : {"root/ppd", "spool/tmp", "cache", "state", "log"})
        root.mkpath(QString::fromLatin1(sub));
    // An absolute path, so the same string works as cupsd's Listen address, as QLocalSocket's
    // server name and as CUPS_SERVER.
    socket = folder.filePath(QStringLiteral("cups.sock"));

    const QString files = folder.filePath(QStringLiteral("cups-files.conf"));
    const QString config = folder.filePath(QStringLiteral("cupsd.conf"));
    const QString at = folder.path();
    // arg() replaces every %1 in one call, so the folder goes into all eight paths at once.
    // "FileDevice Yes" is needed for the file: addresses that addPdfQueue() gives its queues.
    if (!writeFile(files, QStringLiteral("ServerRoot %1/root\n"
                                         "RequestRoot %1/spool\n"
                                         "TempDir %1/spool/tmp\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "FileDevice Yes\n"
                                         "SystemGroup root\n")
                              .arg(at))
        || !writeFile(config, QStringLiteral("Listen %1\n"
                                             "LogLevel info\n"
                                             "Browsing Off\n"
                                             "WebInterface No\n"
                                             "DefaultAuthType None\n"
                                             "<Location />\n"
                                             "  Order allow,deny\n"
                                             "  Allow all\n"
                                             "</Location>\n"
                                             "<Policy default>\n"
                                             "  <Limit All>\n"
                                             "    Order deny,allow\n"
                                             "  </Limit>\n"
                                             "</Policy>\n")
                                  .arg(socket))) {
        error = QStringLiteral("the server's configuration could not be written");
        return false;
    }

    // Puts what cupsd prints on stderr into readAll() as well, for the message below when it does
    // not answer.
    cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // "-f" keeps cupsd in the foreground. Without it the server would detach itself, and `cupsd`
    // could neither tell whether it still runs nor stop it.
    cupsd.start(daemon,
                {QStringLiteral("-f"), QStringLiteral("-c"), config, QStringLiteral("-s"), files});
    if (!cupsd.waitForStarted(10000)) {
        error = QStringLiteral("cupsd did not start: ") + cupsd.errorString();
        return false;
    }
    const bool answering = QTest::qWaitFor(
        [this] {
            // A server that has died will not answer any more, so this ends the wait early instead
            // of using up the 20 seconds. The result is then true although nothing answered, which
            // is why the state is checked again after the wait.
            if (cupsd.state() == QProcess::NotRunning)
                return true;
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(200);
        },
        20000);
    if (!answering || cupsd.state() == QProcess::NotRunning) {
        error = QStringLiteral("cupsd did not answer on its socket: ")
                + QString::fromLocal8Bit(cupsd.readAll());
        return false;
    }
    // From now on libcups, here and in the programs started from here, asks this server.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    // Both variables name a default printer and would win over the one makeDefault() sets on this
    // server.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    // Makes libcups forget a server name it may already hold in this process, so that it reads
    // CUPS_SERVER again.
    cupsSetServer(nullptr);
    return true;
}

// Counts as failed when the tool cannot start, takes longer than 30 seconds, crashes or exits with
// a code other than 0. Its merged output then goes into `error`, which is empty after the colon if
// the tool never ran.
bool TestPrintServer::run(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(systemProgram(program), arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(tool.readAll());
        return false;
    }
    return true;
}

bool TestPrintServer::addPdfQueue(const QString &name, const QString &paper,
                                  const QString &outputFile)
{
    return run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file://") + outputFile, QStringLiteral("-P"), PdfDriver,
                QStringLiteral("-o"), QStringLiteral("PageSize=") + paper});
}

bool TestPrintServer::makeDefault(const QString &name)
{
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

bool TestPrintServer::refuseJobs(const QString &name)
{
    return run(QStringLiteral("cupsreject"), {name});
}

bool TestPrintServer::waitUntilIdle(int ms)
{
    return QTest::qWaitFor(
        [] {
            cups_job_t *jobs = nullptr;
            // A null name and 0 ask for the jobs of all queues and all users. The count is -1 when
            // the server cannot be asked; that is not 0, so the wait goes on instead of taking the
            // server for idle.
            const int active =
                cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(active > 0 ? active : 0, jobs);
            return active == 0;
        },
        ms);
}

int TestPrintServer::jobsTaken()
{
    cups_job_t *jobs = nullptr;
    // Finished jobs count as well as waiting ones. The caller gets -1 if the server could not be
    // asked.
    const int all = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(all > 0 ? all : 0, jobs);
    return all;
}

QString TestPrintServer::log() const
{
    // The same path as ErrorLog in cups-files.conf. The result is empty as long as the file does
    // not exist.
    QFile file(folder.filePath(QStringLiteral("log/error_log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}
