#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CUPS print server of the test's own: Debian's cupsd run from a temporary folder, listening
// on a local socket there, with queues that write each job into a file. It neither needs nor
// disturbs the system's print server. Once started, this process and the programs it starts
// reach it, and it alone, through CUPS_SERVER.
class TestPrintServer
{
public:
    TestPrintServer();
    ~TestPrintServer();
    TestPrintServer(const TestPrintServer &) = delete;
    TestPrintServer &operator=(const TestPrintServer &) = delete;

    // Starts cupsd and returns once it answers; false, with the reason in errorString(), where
    // it cannot run (cupsd, lpadmin or the PDF printer driver missing, or not root).
    bool start();
    QString errorString() const { return error; }

    // A queue with Debian's generic PDF printer driver (18-point margins at the sides, 36 at
    // top and bottom) on `paper` by default ("Letter", "A4"), whose jobs are written, as the
    // driver makes them, to `outputFile`.
    bool addPdfQueue(const QString &name, const QString &paper, const QString &outputFile);
    bool makeDefault(const QString &name);
    // The queue stays, but refuses every job, as "cupsreject" leaves it.
    bool refuseJobs(const QString &name);

    // Waits until the server has no job left to do; false if it still has after `ms`.
    bool waitUntilIdle(int ms);
    // How many jobs the server has taken since it started.
    int jobsTaken();
    // What the server wrote to its error log, to tell why a job did not print.
    QString log() const;

private:
    bool run(const QString &program, const QStringList &arguments);

    QTemporaryDir folder;
    QProcess cupsd;
    QString socket;
    QString error;
};
