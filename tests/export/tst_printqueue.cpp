/*
 * Prints panes through PrintJob to the queues of a CUPS server started for the test, then reads
 * the PDFs back to check headers, line order and paper size. initTestCase() creates the queues
 * once; each test makes one of them the default before calling print(), which always opens the
 * default printer. Server and output directory are shared by all tests, so job counts are compared
 * with a count taken just before printing. Status line and failure list start afresh for each
 * test.
 */
#include "export/printjob.h"
#include "gui/statusline.h"
#include "pdftext.h"
#include "printer/printerdevice.h"
#include "testprintserver.h"

#include <QtTest>

#include <QGuiApplication>
#include <QPageSize>

namespace {

// Holds the status in memory; its initial text is the one cleanup() expects to find again after a
// job.
class PlainStatusLine final : public StatusLine
{
public:
    QString statusText() const override { return text; }
    void setStatusText(const QString &newText) override { text = newText; }
    QString text = QStringLiteral("Finger Wumble is ready for action!");
};

// Every line, the last included, ends in CR LF, so the text has no unfinished final line; a count
// of 0 gives an empty text.
QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    return text;
}

} // namespace

// Printing on the default printer of a real CUPS server, the test's own, whose queues use
// Debian's generic PDF printer driver and write what they print into files.
class tst_PrintQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printsOnTheQueuesPaperWithAHeaderOnEveryPage_data();
    void printsOnTheQueuesPaperWithAHeaderOnEveryPage();
    void refusedJobIsReported();

private:
    // Prints the pane on the default printer and waits for the job's end.
    bool print(const QString &pane);

    TestPrintServer server;
    QTemporaryDir output;
    PlainStatusLine status;
    QStringList failures;
};

void tst_PrintQueue::initTestCase()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the printed pages back");
    if (!server.start())
        QSKIP(qPrintable(QStringLiteral("no print server of the test's own: ")
                         + server.errorString()));
    QVERIFY2(server.addPdfQueue("letter", "Letter", output.filePath("letter.pdf")),
             qPrintable(server.errorString()));
    QVERIFY2(server.addPdfQueue("a4", "A4", output.filePath("a4.pdf")),
             qPrintable(server.errorString()));
    QVERIFY2(server.addPdfQueue("refusing", "A4", output.filePath("refusing.pdf")),
             qPrintable(server.errorString()));
    // The queue still exists and can be made the default, so a job gets as far as being refused.
    QVERIFY2(server.refuseJobs("refusing"), qPrintable(server.errorString()));
}

void tst_PrintQueue::init()
{
    // A text left behind by one test must not make cleanup() fail for the next.
    status = PlainStatusLine();
    failures.clear();
}

void tst_PrintQueue::cleanup()
{
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(status.text, QStringLiteral("Finger Wumble is ready for action!"));
}

// False covers a job that did not start, one that did not finish within 60 seconds and one that
// finished unsuccessfully; the reasons reported are in failures.
bool tst_PrintQueue::print(const QString &pane)
{
    PrintJob job(openDefaultPrinter, status);
    connect(&job, &PrintJob::failed, this, [this](const QString &reason) { failures << reason; });
    // wait() counts only signals that arrive while it runs, so finished has to come through the
    // event loop, not from within printMessage().
    QSignalSpy finished(&job, &PrintJob::finished);
    if (!job.printMessage(pane, "host.example.org", "ann") || !finished.wait(60000))
        return false;
    return finished.first().first().toBool();
}

void tst_PrintQueue::printsOnTheQueuesPaperWithAHeaderOnEveryPage_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QSizeF>("paper"); // in points
    QTest::newRow("letter") << "letter" << QPageSize(QPageSize::Letter).size(QPageSize::Point);
    QTest::newRow("a4") << "a4" << QPageSize(QPageSize::A4).size(QPageSize::Point);
}

// With the driver's margins 68 lines do not fit on a page; the pages still all begin with
// their header, numbered as they come out of the printer.
void tst_PrintQueue::printsOnTheQueuesPaperWithAHeaderOnEveryPage()
{
    QFETCH(QString, queue);
    QFETCH(QSizeF, paper);
    QVERIFY2(server.makeDefault(queue), qPrintable(server.errorString()));
    const int taken = server.jobsTaken();
    QVERIFY(print(numberedLines(150)));
    QCOMPARE(failures.size(), 0);
    QCOMPARE(server.jobsTaken(), taken + 1);
    // The queue writes the file on its own time, so the PDF is read only once the server is idle.
    QVERIFY2(server.waitUntilIdle(60000), qPrintable(server.log()));

    const QString printed = output.filePath(queue + ".pdf");
    const QList<QStringList> pages = pdfPages(printed);
    // At most 67 lines to a page, two pages hold 134 of the 150, so a third is needed.
    QVERIFY2(pages.size() >= 3, qPrintable(server.log()));
    int number = 0;
    for (int p = 0; p < pages.size(); ++p) {
        QCOMPARE(pages[p].value(0),
                 QStringLiteral("host.example.org : User : ann -:- Finger Wumble v1.0 -:- "
                                "Page %1")
                     .arg(p + 1));
        for (const QString &line : pages[p].mid(1))
            QCOMPARE(line, QStringLiteral("line %1").arg(++number));
    }
    QCOMPARE(number, 150);
    for (const PdfPage &page : pdfWords(printed)) {
        // Rounding to whole points lets a width of 595.28 match 595.
        QCOMPARE(qRound(page.size.width()), qRound(paper.width()));
        QCOMPARE(qRound(page.size.height()), qRound(paper.height()));
    }
}

// A queue that refuses jobs: the job is not passed off as printed.
void tst_PrintQueue::refusedJobIsReported()
{
    QVERIFY2(server.makeDefault("refusing"), qPrintable(server.errorString()));
    const int taken = server.jobsTaken();
    QVERIFY(!print(numberedLines(10)));
    QCOMPARE(failures.size(), 1);
    const QString text = failures[0];
    QVERIFY2(text.startsWith("The printer \"refusing\" did not take the job: "), qPrintable(text));
    QVERIFY2(text.contains("not accepting jobs", Qt::CaseInsensitive), qPrintable(text));
    QCOMPARE(server.jobsTaken(), taken);
    QVERIFY(!QFile::exists(output.filePath("refusing.pdf")));
}

QTEST_MAIN(tst_PrintQueue)
#include "tst_printqueue.moc"
