// Hostile answers against the program's memory: a loopback finger server sends without end
// what costs the pane most (bytes that each show as several characters, lines of nothing,
// characters of two UTF-16 units), and the real finger query takes it into a shown pane, which
// keeps what it held before each answer for Back, as the window does, within its bound. For each
// stream: where the answer was cut, how long it took, and the most resident memory the whole
// program had meanwhile, beside the target: whatever a server sends, the program stays under
// about 1 GB.
//
//   bench_hostile

#include "benchfigures.h"
#include "loopbackanswerserver.h"

#include "client/fingerquery.h"
#include "pane/outputpane.h"
#include "platform/clientsocket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr double MB = 1e6;
constexpr double TargetMB = 1000;

struct Stream
{
    const char *name;
    QByteArray pattern;
};

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runStream(const Stream &stream, OutputPane &pane)
{
    QByteArray block;
    while (block.size() < 64 * 1024)
        block += stream.pattern;
    LoopbackAnswerServer server(block, LoopbackAnswerServer::Mode::Endless);
    if (!server.start()) {
        std::printf("%s: the loopback server could not listen\n", stream.name);
        return;
    }
    pane.startNewPage({});
    residentBytes(); // hands freed heap back first, so the peak is this stream's
    resetPeakResident();

    ClientSocket socket;
    FingerQuery query(&socket);
    QEventLoop loop;
    QString status;
    QObject::connect(&query, &FingerQuery::textArrived, &pane, &OutputPane::appendArrival);
    QObject::connect(&query, &FingerQuery::statusChanged, &loop,
                     [&status](const QString &text) { status = text; });
    QObject::connect(&query, &FingerQuery::finished, &loop, &QEventLoop::quit);
    const double processorBefore = processorSeconds();
    QElapsedTimer clock;
    clock.start();
    query.start(
        FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), QStringLiteral("hostile"),
        FingerQuery::target(FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), server.port()));
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double processor = processorSeconds() - processorBefore;
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();

    const PaneText &text = pane.paneText();
    std::printf("%s\n    %s\n", stream.name, qPrintable(status));
    note("    time", seconds, "s");
    note("    processor time of the program (server thread included)", processor, "s");
    note("    characters in the pane", double(text.length()) / MB, "M");
    note("    memory the pane's text takes", double(text.memoryBytes()) / MB, "MB");
    note("    lines the pane dropped", double(text.droppedLines()), "");
    report("    peak resident memory of the program", double(peakResidentBytes()) / MB, "MB",
           TargetMB);
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    OutputPane pane;
    pane.resize(800, 600);
    pane.show();

    const Stream streams[] = {
        {"bytes 0x80, each shown as M-^@ (four characters a byte)", QByteArray(1, '\x80')},
        {"ESC bytes, each shown as ^[ (two characters a byte)", QByteArray(1, '\x1b')},
        {"LF alone, a line a byte (the line index costs most)", QByteArray(1, '\n')},
        {"emoji, two UTF-16 units for four bytes", QByteArray("\xf0\x9f\x98\x80")},
        {"plain text without a line end, one endless line", QByteArray("finger ")},
    };
    printLoad("at the start");
    std::printf("endless answers from a loopback server through the finger query into a shown "
                "pane; answer limit %lld Mi characters, pane bound %lld MiB\n",
                qlonglong(FingerQuery::DefaultAnswerLimit >> 20),
                qlonglong(pane.paneText().memoryLimit() >> 20));
    for (const Stream &stream : streams)
        runStream(stream, pane);
    printLoad("at the end");
    return 0;
}
