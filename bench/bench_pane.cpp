// How fast the output pane takes text and how much memory it keeps for it.
//
//   (a) 100,000 caller log lines through insertLineAtEnd and appendLine;
//   (b) a 64 MiB answer of 80-character CR LF lines, arriving 4 KiB at a time through the
//       answer decoder into a shown pane, beside decoding the same bytes into one QString;
//   (c) the same answer streamed by a loopback server through the real finger client.
//
// Every figure is printed with its target and the ratio figure / target (below 1 is met).

#include "client/answerdecoder.h"
#include "client/fingerquery.h"
#include "client/querytext.h"
#include "platform/clientsocket.h"
#include "shell/outputpane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

constexpr qsizetype AnswerBytes = qsizetype(64) * 1024 * 1024;
constexpr qsizetype ArrivalBytes = 4096;
constexpr int LogLines = 100000;

qint64 residentBytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

void report(const char *figure, double value, const char *unit, double target)
{
    std::printf("%-58s %10.3f %-5s target %8.3f %-5s ratio %5.2f %s\n", figure, value, unit,
                target, unit, value / target, value <= target ? "met" : "MISSED");
}

void note(const char *figure, double value, const char *unit)
{
    std::printf("%-58s %10.3f %s\n", figure, value, unit);
}

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double repaintMilliseconds(OutputPane &pane)
{
    QElapsedTimer clock;
    clock.start();
    pane.viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

void benchLogLines()
{
    OutputPane pane;
    pane.resize(800, 600);
    pane.show();
    runEventsFor(50);

    std::vector<QString> lines;
    lines.reserve(LogLines);
    qint64 textBytes = 0;
    for (int i = 0; i < LogLines; ++i) {
        lines.push_back(QStringLiteral("Being fingered by 127.0.%1.%2").arg(i / 250).arg(i % 250));
        textBytes += (lines.back().size() + 2) * qint64(sizeof(QChar));
    }

    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < LogLines; ++i) {
        if (i % 2)
            pane.insertLineAtEnd(lines[size_t(i)]);
        else
            pane.appendLine(lines[size_t(i)]);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 growth = residentBytes() - before;
    runEventsFor(50);

    std::printf("(a) %d log lines, %.1f MB of text as stored (UTF-16)\n", LogLines,
                textBytes / 1e6);
    report("    time to append them", seconds, "s", 0.1);
    report("    memory beyond their text, per line", double(growth - textBytes) / LogLines,
           "bytes", 64);
    note("    resident memory growth", growth / 1e6, "MB");
    note("    repaint of a full view afterwards", repaintMilliseconds(pane), "ms");
}

QByteArray makeAnswer()
{
    QByteArray answer;
    answer.reserve(AnswerBytes);
    const QByteArray filler("The quick brown fox jumps over the lazy dog; finger answers go on. ");
    for (qint64 line = 0; answer.size() < AnswerBytes; ++line) {
        QByteArray text = QByteArray::number(line).rightJustified(10, '0') + ' ' + filler;
        text = text.leftJustified(80, '.', true);
        answer += text + "\r\n";
    }
    answer.truncate(AnswerBytes);
    return answer;
}

struct Figures
{
    double seconds = 0;
    qint64 growth = 0;
};

Figures referenceDecode(const QByteArray &answer)
{
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    QString text = QString::fromUtf8(answer);
    Figures figures{clock.nsecsElapsed() / 1e9, 0};
    figures.growth = residentBytes() - before;
    if (text.size() != answer.size())
        std::printf("reference decoded to an unexpected length %lld\n", qlonglong(text.size()));
    return figures;
}

// Arrivals come from the event loop, one per turn, so the pane's batched repaints run between
// them as they do while a real answer streams in.
Figures paneDecode(const QByteArray &answer, double *paintMs)
{
    OutputPane pane;
    pane.resize(800, 600);
    pane.show();
    runEventsFor(50);

    const qint64 before = residentBytes();
    AnswerDecoder decoder;
    qsizetype offset = 0;
    QEventLoop loop;
    QTimer feeder;
    feeder.setInterval(0);
    QObject::connect(&feeder, &QTimer::timeout, &loop, [&] {
        const QByteArray arrival = answer.mid(offset, ArrivalBytes);
        offset += arrival.size();
        const QString text = decoder.decode(arrival);
        if (!text.isEmpty())
            pane.appendReceivedText(applyLineEndRule(text));
        if (offset >= answer.size()) {
            pane.appendReceivedText(decoder.flush());
            feeder.stop();
            loop.quit();
        }
    });
    QElapsedTimer clock;
    clock.start();
    feeder.start();
    loop.exec();
    Figures figures{clock.nsecsElapsed() / 1e9, 0};
    figures.growth = residentBytes() - before;
    runEventsFor(50);
    *paintMs = repaintMilliseconds(pane);
    if (pane.paneText().length() != answer.size() || !pane.isScrolledToEnd())
        std::printf("the pane holds %lld characters, expected %lld\n",
                    qlonglong(pane.paneText().length()), qlonglong(answer.size()));
    return figures;
}

// A finger server on loopback, in a thread of its own as a remote host would be: it reads the
// query line and sends the answer, never more than a little ahead of the reader.
class AnswerServer : public QThread
{
public:
    explicit AnswerServer(QByteArray answer) : answer(std::move(answer)) {}
    quint16 port() const { return listeningPort; }
    void waitUntilListening() { ready.acquire(); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        listeningPort = server.serverPort();
        ready.release();
        QEventLoop loop;
        QTcpSocket *caller = nullptr;
        qsizetype sent = 0;
        auto sendMore = [&] {
            while (sent < answer.size() && caller->bytesToWrite() < 512 * 1024) {
                const qsizetype piece = qMin<qsizetype>(64 * 1024, answer.size() - sent);
                caller->write(answer.constData() + sent, piece);
                sent += piece;
            }
            if (sent >= answer.size() && caller->bytesToWrite() == 0)
                caller->disconnectFromHost();
        };
        QObject::connect(&server, &QTcpServer::newConnection, &loop, [&] {
            caller = server.nextPendingConnection();
            QObject::connect(caller, &QTcpSocket::readyRead, &loop, [&] {
                if (caller->readAll().contains('\n') && sent == 0)
                    sendMore();
            });
            QObject::connect(caller, &QTcpSocket::bytesWritten, &loop, sendMore);
            QObject::connect(caller, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        });
        loop.exec();
    }

private:
    QByteArray answer;
    QSemaphore ready;
    quint16 listeningPort = 0;
};

Figures paneFromLoopback(const QByteArray &answer, double *paintMs)
{
    AnswerServer server(answer);
    server.start();
    server.waitUntilListening();

    OutputPane pane;
    pane.resize(800, 600);
    pane.show();
    runEventsFor(50);

    const qint64 before = residentBytes();
    ClientSocket socket;
    FingerQuery query(&socket);
    QEventLoop loop;
    QString lastStatus;
    QObject::connect(&query, &FingerQuery::textArrived, &pane, &OutputPane::appendReceivedText);
    QObject::connect(&query, &FingerQuery::statusChanged, &loop,
                     [&lastStatus](const QString &status) { lastStatus = status; });
    QObject::connect(&query, &FingerQuery::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    query.start(FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), QStringLiteral("bench"),
                server.port());
    loop.exec();
    Figures figures{clock.nsecsElapsed() / 1e9, 0};
    figures.growth = residentBytes() - before;
    server.wait();
    runEventsFor(50);
    *paintMs = repaintMilliseconds(pane);
    if (pane.paneText().length() != answer.size())
        std::printf("the pane holds %lld characters, expected %lld (%s)\n",
                    qlonglong(pane.paneText().length()), qlonglong(answer.size()),
                    qPrintable(lastStatus));
    return figures;
}

void reportAnswer(const char *title, const Figures &pane, const Figures &reference,
                  double paintMs)
{
    std::printf("%s\n", title);
    note("    pane path time", pane.seconds, "s");
    note("    reference time (one QString::fromUtf8)", reference.seconds, "s");
    report("    pane time / reference time", pane.seconds / reference.seconds, "x", 2.0);
    report("    resident memory growth / answer bytes", double(pane.growth) / AnswerBytes, "x",
           2.5);
    note("    reference memory growth / answer bytes", double(reference.growth) / AnswerBytes,
         "x");
    note("    repaint of a full view at the end", paintMs, "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Parts may be picked by their letters, "bench_pane b c"; all run by default.
    QString parts = QCoreApplication::arguments().mid(1).join(QString());
    if (parts.isEmpty())
        parts = QStringLiteral("abc");

    if (parts.contains(u'a'))
        benchLogLines();
    if (!parts.contains(u'b') && !parts.contains(u'c'))
        return 0;

    const QByteArray answer = makeAnswer();
    std::printf("%.0f MiB answer of 80-character CR LF lines\n", AnswerBytes / 1048576.0);
    double paintMs = 0;
    if (parts.contains(u'b')) {
        const Figures reference = referenceDecode(answer);
        const Figures local = paneDecode(answer, &paintMs);
        reportAnswer("(b) 4 KiB arrivals through the answer decoder into a shown pane", local,
                     reference, paintMs);
    }
    if (parts.contains(u'c')) {
        const Figures reference = referenceDecode(answer);
        const Figures streamed = paneFromLoopback(answer, &paintMs);
        reportAnswer("(c) streamed from a loopback server through the finger client", streamed,
                     reference, paintMs);
    }
    return 0;
}
