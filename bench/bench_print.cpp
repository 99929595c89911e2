// Printing a 10,000-line output pane into a PDF file, beside a plain write of the same bytes.
#include "export/printjob.h"
#include "gui/statusline.h"
#include "printer/printerdevice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Processor time of this process, so that a busy machine does not hide the program's own cost.
double cpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // User and system time each come as whole seconds plus microseconds, so the parts are summed
    // separately: 0 s and 300000 µs of user time with 0 s and 50000 µs of system time give 0.35.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keeps the status text in memory, so that the print job has a status line to write to without a
// window being built or painted inside the measured time.
class PlainStatusLine final : public StatusLine
{
public:
    QString statusText() const override { return text; }
    void setStatusText(const QString &newText) override { text = newText; }
    QString text;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const int lines = 10000;
    QString pane;
    for (int i = 1; i <= lines; ++i)
        pane += QStringLiteral("%1 Login: someone   Name: Some One   Shell: /bin/sh\r\n").arg(i);

    // The clock covers the conversion to UTF-8 as well as the open, write and close; nothing is
    // synced to disk.
    QElapsedTimer clock;
    clock.start();
    QFile plain(dir.filePath(QStringLiteral("plain.txt")));
    plain.open(QIODevice::WriteOnly);
    plain.write(pane.toUtf8());
    plain.close();
    const double plainSeconds = clock.nsecsElapsed() / 1e9;

    PlainStatusLine status;
    int failures = 0;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    PrintJob job([pdf] { return openPdfPrinter(pdf); }, status);
    QObject::connect(&job, &PrintJob::failed, &app, [&failures] { ++failures; });
    bool printed = false;
    double printSeconds = 0;
    // Holds the processor time at the start of the print until the finished handler replaces it
    // with the difference.
    double printCpu = 0;
    QObject::connect(&job, &PrintJob::finished, &app, [&](bool ok) {
        printSeconds = clock.nsecsElapsed() / 1e9;
        printCpu = cpuSeconds() - printCpu;
        printed = ok;
        app.quit();
    });
    clock.restart();
    printCpu = cpuSeconds();
    job.printMessage(pane, QStringLiteral("finger.example.org"), QStringLiteral("someone"));
    app.exec();

    std::printf("print %d-line pane to PDF: %.3f s, %.3f s of processor time\n", lines,
                printSeconds, printCpu);
    std::printf("  (%s, %lld bytes of PDF, %d failures reported)\n", printed ? "printed" : "FAILED",
                static_cast<long long>(QFile(pdf).size()), failures);
    std::printf("plain write of the same text: %.4f s\n", plainSeconds);
    // The target is one second, so the ratio is the figure itself: 0.42 s prints as ratio 0.42.
    std::printf("figure %.3f s, target under 1 s, ratio %.2f: %s\n", printSeconds, printSeconds,
                printSeconds < 1.0 ? "met" : "MISSED");
    std::printf("processor time %.3f s, ratio %.2f: %s (a loaded machine stretches the figure)\n",
                printCpu, printCpu, printCpu < 1.0 ? "met" : "MISSED");
    // Only a print that did not end well fails the run; a missed time target is just printed.
    return printed ? 0 : 1;
}
