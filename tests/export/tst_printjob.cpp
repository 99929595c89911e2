/*
 * Prints panes of text through PrintJob, mostly into PDF files in a temporary folder, and reads
 * the pages back with pdfPages and pdfWords to compare headers, lines and positions. A job gets
 * its printer from a function handed to it, and its status texts go to a RecordingStatusLine.
 * printMessage and printToFile only start a job; its end comes later as the finished signal, so a
 * test sets up its spy, starts the job and then waits in the event loop. The folder, the PDF path,
 * the status line and the lists of failures are shared members that init() sets afresh.
 * FailingPrinter wraps a real PDF printer to break a job off at a chosen page.
 */
#include "export/printjob.h"
#include "gui/statusline.h"
#include "gui/waitcursor.h"
#include "pdftext.h"
#include "printer/printerdevice.h"

#include <QtTest>

#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinterInfo>

namespace {

// Keeps the text now shown and, in history, the texts set through setStatusText(). Assigning text
// directly leaves history alone, which init() uses to set a starting text that does not count as
// one set by a job.
class RecordingStatusLine final : public StatusLine
{
public:
    QString statusText() const override { return text; }
    void setStatusText(const QString &newText) override
    {
        text = newText;
        history << newText;
    }

    QString text;
    QStringList history;
};

// A PDF printer that fails when asked for page `failingPage`, as a printer that runs out of
// paper or goes away in the middle of a job.
class FailingPrinter final : public PrinterDevice
{
public:
    // Takes over the real printer but not the counter: abandonedCount points to a variable of the
    // test, which must outlive the printer. The test can so read the count after the device is
    // gone.
    FailingPrinter(std::unique_ptr<PrinterDevice> real, int pageThatFails, int *abandonedCount)
        : m(std::move(real)), failingPage(pageThatFails), abandoned(abandonedCount)
    {}

    // The calls are handed on unchanged, except in newPage(), abandon() and errorString(), so the
    // pages before the failing one are laid out by the real PDF printer.
    bool setPrintQuality(Quality q) override { return m->setPrintQuality(q); }
    bool setOrientation(Orientation o) override { return m->setOrientation(o); }
    bool setScaleMode(ScaleMode s) override { return m->setScaleMode(s); }
    double width() const override { return m->width(); }
    double height() const override { return m->height(); }
    double scaleWidth() const override { return m->scaleWidth(); }
    double scaleHeight() const override { return m->scaleHeight(); }
    double currentX() const override { return m->currentX(); }
    double currentY() const override { return m->currentY(); }
    void setCurrentX(double x) override { m->setCurrentX(x); }
    void setCurrentY(double y) override { m->setCurrentY(y); }
    int page() const override { return m->page(); }
    bool setFontName(const QString &n) override { return m->setFontName(n); }
    bool setFontSize(double s) override { return m->setFontSize(s); }
    bool setFontBold(bool on) override { return m->setFontBold(on); }
    bool setFontItalic(bool on) override { return m->setFontItalic(on); }
    bool setFontUnderline(bool on) override { return m->setFontUnderline(on); }
    bool setDrawWidth(int w) override { return m->setDrawWidth(w); }
    double textWidth(const QString &t) const override { return m->textWidth(t); }
    double textHeight(const QString &t) const override { return m->textHeight(t); }
    bool printLine(const QString &t) override { return m->printLine(t); }
    bool line(QPointF a, QPointF b, const QColor &c) override { return m->line(a, b, c); }
    // Refuses the step onto the failing page without asking the real printer. With failingPage 3,
    // the step from page 1 passes (2 < 3) and the step from page 2 does not (3 < 3 is false), so
    // two pages get printed.
    bool newPage() override { return m->page() + 1 < failingPage && m->newPage(); }
    bool endDoc() override { return m->endDoc(); }
    void abandon() override
    {
        ++*abandoned;
        m->abandon();
    }
    // Hides whatever reason the wrapped printer has. A test that wants the real reason must hand
    // the job the printer unwrapped.
    QString errorString() const override { return QStringLiteral("The printer is out of paper."); }

private:
    std::unique_ptr<PrinterDevice> m;
    int failingPage;
    int *abandoned;
};

// Each line ends in CR LF, the last one too, so the text closes with an empty final line. The
// running numbers let a test notice a line lost or printed twice.
QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    return text;
}

// Page layouts to print on: the PDF layer's own, and paper with the margins of Debian's
// generic PDF printer driver (18 points at the sides, 36 at top and bottom).
QPageLayout pdfLayerLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6, 6, 6, 6),
                       QPageLayout::Point);
}

// QMarginsF takes left, top, right, bottom, so 18 and 36 alternate here.
QPageLayout driverLayout(QPageSize::PageSizeId paper)
{
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF(18, 36, 18, 36),
                       QPageLayout::Point);
}

} // namespace

// Qt Test finds its tests among the private slots. It runs initTestCase() once, and init() and
// cleanup() around every test and every row of a test's _data slot, so rows do not share files or
// recorded texts.
class tst_PrintJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pagination_data();
    void pagination();
    void headers_data();
    void headers();
    void longLabelIsCutOnEveryPage();
    void everyPageCarriesItsHeader_data();
    void everyPageCarriesItsHeader();
    void headerStandsAtTheTopOfThePrintableArea_data();
    void headerStandsAtTheTopOfThePrintableArea();
    void linesEndAsInThePane_data();
    void linesEndAsInThePane();
    void longLinesGoOnOverTheNextRows_data();
    void longLinesGoOnOverTheNextRows();
    void restoresStatusAndPointer();
    void refusesSecondJobWhilePrinting();
    void printsFromTheEventLoop();
    void documentThatCannotOpenIsReported();
    void noPrinterIsReported();
    void failedJobAbandonsItsDocument();
    void fileTakesThePlaceOfTheChosenOneWhenWhole_data();
    void fileTakesThePlaceOfTheChosenOneWhenWhole();

private:
    // Prints the pane into the PDF file and waits for the job's end.
    bool print(const QString &pane, const QString &host = QString(),
               const QString &user = QString());
    // Uses the fixed host "host.example.org" and user "ann", which the tests of headers on other
    // layouts look for on the page.
    bool print(const QString &pane, const QPageLayout &layout);

    // Held by pointer so that init() can replace it; destroying the old QTemporaryDir removes its
    // folder with the files in it.
    std::unique_ptr<QTemporaryDir> dir;
    QString pdf;
    // Keeps the reasons the job reports in failures, and shows the wait cursor while the job
    // is busy, as the window does.
    void connectAsTheWindow(PrintJob &job);

    // A member, so it outlives the jobs that write to it, which are locals of the tests.
    RecordingStatusLine status;
    // Filled together with failureKinds: the entries at one index belong to the same failure.
    QStringList failures;
    QList<PrintJob::Failure> failureKinds;
};

void tst_PrintJob::initTestCase()
{
    // A failure here keeps Qt Test from running the tests at all, so a missing tool shows as one
    // clear failure and not as many unreadable pages.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the printed pages back");
}

void tst_PrintJob::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    pdf = dir->filePath("out.pdf");
    // A new object empties the history as well. The text set next is the one a job has to put back
    // when it ends.
    status = RecordingStatusLine();
    status.text = "Finger Wumble is ready for action!";
    failures.clear();
    failureKinds.clear();
}

void tst_PrintJob::connectAsTheWindow(PrintJob &job)
{
    connect(&job, &PrintJob::failed, this, [this](const QString &reason, PrintJob::Failure what) {
        failures << reason;
        failureKinds << what;
    });
    // The slot is a free function, so the connection lasts as long as the job.
    connect(&job, &PrintJob::busyChanged, &showWaitCursorEverywhere);
}

void tst_PrintJob::cleanup()
{
    // The override cursor belongs to the whole application. A job that turned busy on and not off
    // again would leave its wait cursor to the next test, so every test is checked for it.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// False can mean that the job was refused, did not end within a minute, or ended badly; the
// failures list tells a reported failure from the others.
bool tst_PrintJob::print(const QString &pane, const QString &host, const QString &user)
{
    const QString file = pdf;
    PrintJob job([file] { return openPdfPrinter(file); }, status);
    connectAsTheWindow(job);
    QSignalSpy finished(&job, &PrintJob::finished);
    if (!job.printMessage(pane, host, user))
        return false;
    // wait() counts only signals sent after it is called. This works because the job ends from the
    // event loop, after printMessage() has returned.
    if (!finished.wait(60000))
        return false;
    // The signal's first argument tells whether the document was printed well.
    return finished.first().first().toBool();
}

bool tst_PrintJob::print(const QString &pane, const QPageLayout &layout)
{
    const QString file = pdf;
    PrintJob job([file, layout] { return openPdfPrinter(file, layout); }, status);
    connectAsTheWindow(job);
    QSignalSpy finished(&job, &PrintJob::finished);
    if (!job.printMessage(pane, "host.example.org", "ann"))
        return false;
    if (!finished.wait(60000))
        return false;
    return finished.first().first().toBool();
}

void tst_PrintJob::pagination_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QList<int>>("bodyLines"); // per page, header not counted
    QTest::addColumn<QString>("lastLine");
    // The first page takes 68 lines and the later ones 69, so 137 lines (68 + 69) just fill two
    // pages and 138 open a third. The empty line after the closing CR LF must not open a page of
    // its own: 68 lines stay on one.
    QTest::newRow("68") << numberedLines(68) << QList<int> {68} << "line 68";
    QTest::newRow("69") << numberedLines(69) << QList<int> {68, 1} << "line 69";
    QTest::newRow("137") << numberedLines(137) << QList<int> {68, 69} << "line 137";
    QTest::newRow("138") << numberedLines(138) << QList<int> {68, 69, 1} << "line 138";
    // The final line after the last CR goes on the last page, beyond the count.
    QTest::newRow("69-plus-final") << numberedLines(69) + "tail" << QList<int> {68, 2} << "tail";
    QTest::newRow("no-cr") << "one answer without a CR" << QList<int> {1}
                           << "one answer without a CR";
    // A CR at the very end closes the second line and adds no third.
    QTest::newRow("lone-cr-at-end") << "first\r\nsecond\r" << QList<int> {2} << "second";
}

void tst_PrintJob::pagination()
{
    QFETCH(QString, pane);
    QFETCH(QList<int>, bodyLines);
    QFETCH(QString, lastLine);
    QVERIFY(print(pane));
    QCOMPARE(failures.size(), 0);

    const QList<QStringList> pages = pdfPages(pdf);
    // Comes before the loop because a failed QCOMPARE leaves the function, which keeps
    // bodyLines[p] within its range.
    QCOMPARE(pages.size(), bodyLines.size());
    // Not set back at a page's start, so the first line of page 2 must follow the last one of page
    // 1.
    int number = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList &lines = pages[p];
        // With neither host nor user, the header starts with the program's name and has no
        // separator before it.
        QCOMPARE(lines.value(0), QStringLiteral("Finger Wumble v1.0 -:- Page %1").arg(p + 1));
        QCOMPARE(lines.size() - 1, bodyLines[p]);
        // Numbered lines run on without a gap or a repeat across pages.
        for (const QString &line : lines.mid(1)) {
            // Passes over lines without a number, such as "tail"; the line count and the last line
            // cover those.
            if (line.startsWith("line "))
                QCOMPARE(line, QStringLiteral("line %1").arg(++number));
        }
    }
    QCOMPARE(pages.last().last(), lastLine);
}

// clang-format off
void tst_PrintJob::headers_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("header");
    // Without a user the whole ": User : " part is left out; without a host the label starts at
    // its colon. The expected texts stop before the page number, which the test adds.
    QTest::newRow("host-and-user")
        << "finger.example.org" << "ann"
        << "finger.example.org : User : ann -:- Finger Wumble v1.0 -:- Page";
    QTest::newRow("host-only") << "finger.example.org" << ""
                              << "finger.example.org -:- Finger Wumble v1.0 -:- Page";
    QTest::newRow("user-only") << "" << "ann" << ": User : ann -:- Finger Wumble v1.0 -:- Page";
}
// clang-format on

void tst_PrintJob::headers()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, header);
    // 100 lines make two pages (68 + 32), so the header is seen on the first page and on a later
    // one.
    QVERIFY(print(numberedLines(100), host, user));

    const QList<QStringList> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].value(0), header + " 1");
    QCOMPARE(pages[1].value(0), header + " 2");
}

void tst_PrintJob::longLabelIsCutOnEveryPage()
{
    const QString host = QString(60, u'h') + ".example.org"; // 72 characters
    const QString user = QString(9, u'u');                   // label of 91
    // The part between host and user has 10 characters: 72 + 10 + 9 = 91. This guards the numbers
    // below against a change of the two names.
    QCOMPARE(host.size() + 10 + user.size(), 91);
    QVERIFY(print(numberedLines(100), host, user));

    // Only the label is cut, not the program's name and page number after it. Host and separator
    // take 82 of the 85 characters kept, so three of the nine u's remain before the four dots.
    const QString shown = (host + " : User : " + user).left(85) + "....";
    const QList<QStringList> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].value(0), shown + " -:- Finger Wumble v1.0 -:- Page 1");
    QCOMPARE(pages[1].value(0), shown + " -:- Finger Wumble v1.0 -:- Page 2");
}

void tst_PrintJob::everyPageCarriesItsHeader_data()
{
    QTest::addColumn<QPageLayout>("layout");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("bodyLines"); // per page, when the paper is known to allow
    // 150 lines split into 68 + 69 + 13. An empty list in the other rows means that the exact
    // split is not checked.
    QTest::newRow("pdf-layer") << pdfLayerLayout() << 150 << QList<int> {68, 69, 13};
    QTest::newRow("a4-driver-margins") << driverLayout(QPageSize::A4) << 150 << QList<int> {};
    QTest::newRow("letter-driver-margins")
        << driverLayout(QPageSize::Letter) << 150 << QList<int> {};
    QTest::newRow("letter-driver-margins-500")
        << driverLayout(QPageSize::Letter) << 500 << QList<int> {};
}

// Paper whose printable height holds fewer than 68 lines still gets a header on every page,
// and the page numbers count the pages there are.
void tst_PrintJob::everyPageCarriesItsHeader()
{
    QFETCH(QPageLayout, layout);
    QFETCH(int, lines);
    QFETCH(QList<int>, bodyLines);
    QVERIFY(print(numberedLines(lines), layout));
    QCOMPARE(failures.size(), 0);

    const QList<QStringList> pages = pdfPages(pdf);
    // On a single page the test would say nothing about the headers of later pages.
    QVERIFY(pages.size() > 1);
    int number = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList &page = pages[p];
        QCOMPARE(page.value(0),
                 QStringLiteral("host.example.org : User : ann -:- Finger Wumble v1.0 -:- "
                                "Page %1")
                     .arg(p + 1));
        // The 68/69-line rhythm where the paper allows, fewer lines where it does not.
        QVERIFY2(page.size() - 1 <= (p == 0 ? 68 : 70), qPrintable(QString::number(p)));
        if (!bodyLines.isEmpty())
            QCOMPARE(page.size() - 1, bodyLines.value(p));
        // The pane holds numbered lines only, so here no line may be passed over.
        for (const QString &line : page.mid(1))
            QCOMPARE(line, QStringLiteral("line %1").arg(++number));
    }
    // The loop alone would not notice lines missing at the end of the document.
    QCOMPARE(number, lines);
    const QList<PdfPage> words = pdfWords(pdf);
    QCOMPARE(words.size(), pages.size());
    const QSizeF paper = layout.fullRect(QPageLayout::Point).size();
    for (const PdfPage &page : words) {
        QCOMPARE(page.size, paper);
        // Nothing is printed within the margins.
        const QRectF printable =
            layout.paintRect(QPageLayout::Point).adjusted(-0.5, -0.5, 0.5, 0.5);
        // Half a point of slack on each side allows for rounding. Letter paper is 612 by 792
        // points, so with the driver's margins a word must lie within 17.5 to 594.5 across and
        // 35.5 to 756.5 down.
        for (const PdfWord &word : page.words)
            QVERIFY2(printable.contains(word.box), qPrintable(word.text));
    }
}

void tst_PrintJob::headerStandsAtTheTopOfThePrintableArea_data()
{
    QTest::addColumn<QPageLayout>("layout");
    QTest::newRow("pdf-layer") << pdfLayerLayout();
    QTest::newRow("driver-margins") << driverLayout(QPageSize::Letter);
}

void tst_PrintJob::headerStandsAtTheTopOfThePrintableArea()
{
    QFETCH(QPageLayout, layout);
    QVERIFY(print(numberedLines(3), layout));
    const QList<PdfPage> pages = pdfWords(pdf);
    QCOMPARE(pages.size(), 1);
    // first() below must not be called on an empty list.
    QVERIFY(!pages[0].words.isEmpty());
    // The header's first word stands one body line (about 11.2 points) below the top margin.
    const double top = layout.margins(QPageLayout::Point).top();
    const PdfWord &first = pages[0].words.first();
    QCOMPARE(first.text, QStringLiteral("host.example.org"));
    // The range leaves some room around the 11.2 points: with a top margin of 6 the word must
    // start between 14 and 22, with one of 36 between 44 and 52.
    QVERIFY2(first.box.top() > top + 8 && first.box.top() < top + 16,
             qPrintable(QString::number(first.box.top())));
}

void tst_PrintJob::linesEndAsInThePane_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("lone-cr") << "cr one\rcr two" << QStringList {"cr one", "cr two"};
    QTest::newRow("lone-lf") << "Login: ann\nName: Ann\r\nnext\r\n"
                             << QStringList {"Login: ann", "Name: Ann", "next"};
    // Mixes CR LF, a lone LF, a lone CR and LF CR in one text; the expected rows have no blank one
    // between them.
    QTest::newRow("mixed") << "a\r\nb\nc\rd\n\re" << QStringList {"a", "b", "c", "d", "e"};
}

void tst_PrintJob::linesEndAsInThePane()
{
    QFETCH(QString, pane);
    QFETCH(QStringList, printed);
    QVERIFY(print(pane));
    const QList<QStringList> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].mid(1), printed);
}

void tst_PrintJob::longLinesGoOnOverTheNextRows_data()
{
    QTest::addColumn<QPageLayout>("layout");
    QTest::addColumn<bool>("words");
    // Digits without a space have to be broken in the middle of the run, words between two of
    // them.
    for (const bool words : {false, true}) {
        const char *kind = words ? "words" : "digits";
        QTest::addRow("pdf-layer-%s", kind) << pdfLayerLayout() << words;
        QTest::addRow("driver-margins-%s", kind) << driverLayout(QPageSize::Letter) << words;
    }
}

// A 620-character line is printed whole, over as many rows as the paper's width needs.
void tst_PrintJob::longLinesGoOnOverTheNextRows()
{
    QFETCH(QPageLayout, layout);
    QFETCH(bool, words);
    QString line;
    // The words come to exactly 620 characters: ten of 6 ("word0 ") and eighty of 7 ("word10 "),
    // the last being "word89 ". The line so ends in a space, which is why it is compared trimmed.
    for (int i = 0; line.size() < 620; ++i)
        line += words ? QStringLiteral("word%1 ").arg(i) : QString::number(i % 10);
    line.truncate(620);
    // The short lines before and after mark where the long one begins and ends, so all rows
    // between them belong to it.
    QVERIFY(print("before\r\n" + line + "\r\nafter\r\n", layout));

    const QList<QStringList> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QStringList rows = pages[0].mid(1);
    QVERIFY2(rows.size() >= 5, qPrintable(rows.join('|'))); // 620 characters do not fit in 4
    QCOMPARE(rows.first(), QStringLiteral("before"));
    QCOMPARE(rows.last(), QStringLiteral("after"));
    // A break between words swallows the space there, so joining the rows with one gives the line
    // back. Digits are joined with nothing between, as a break takes no character away.
    const QString printed = rows.mid(1, rows.size() - 2).join(words ? QStringLiteral(" ") : "");
    QCOMPARE(printed, line.trimmed());

    const QRectF printable = layout.paintRect(QPageLayout::Point);
    for (const PdfWord &word : pdfWords(pdf).value(0).words)
        QVERIFY2(word.box.right() <= printable.right() + 0.5, qPrintable(word.text));
}

void tst_PrintJob::restoresStatusAndPointer()
{
    PrintJob job([this] { return openPdfPrinter(pdf); }, status);
    connectAsTheWindow(job);
    QSignalSpy finished(&job, &PrintJob::finished);
    QVERIFY(job.printMessage(numberedLines(10), "h", "u"));
    // Checked before the event loop runs again: the status, the pointer and isPrinting() must have
    // changed by the time printMessage() returns.
    QCOMPARE(status.text, QString("Printing Message..."));
    // overrideCursor() is null when none is set, and the next line reads through it.
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QVERIFY(job.isPrinting());

    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!job.isPrinting());
    QCOMPARE(status.text, QString("Finger Wumble is ready for action!"));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_PrintJob::refusesSecondJobWhilePrinting()
{
    int made = 0;
    PrintJob job(
        [this, &made] {
            ++made;
            return openPdfPrinter(pdf);
        },
        status);
    connectAsTheWindow(job);
    QSignalSpy finished(&job, &PrintJob::finished);
    QVERIFY(job.printMessage(numberedLines(500), "first", ""));
    // The refusal shows in the return value alone: the counts below prove that no second printer
    // was made and no second finished sent.
    QVERIFY(!job.printMessage(numberedLines(5), "second", ""));
    QVERIFY(finished.wait(30000));
    QCOMPARE(made, 1);
    QCOMPARE(finished.size(), 1);

    const QList<QStringList> pages = pdfPages(pdf);
    // Seven pages hold 68 + 6 * 69 = 482 lines, so the 500 lines need an eighth for the last 18.
    QCOMPARE(pages.size(), 8);
    for (const QStringList &page : pages)
        QVERIFY(page.value(0).startsWith("first -:- "));
    // Once the first job has ended, the next one is taken.
    QVERIFY(job.printMessage(numberedLines(5), "second", ""));
    QVERIFY(finished.wait(30000));
}

void tst_PrintJob::printsFromTheEventLoop()
{
    // Other events are handled between the slices of a long job.
    PrintJob job([this] { return openPdfPrinter(pdf); }, status);
    connectAsTheWindow(job);
    QSignalSpy finished(&job, &PrintJob::finished);
    int ticks = 0;
    int ticksBeforeEnd = -1;
    QTimer ticker;
    // A timer of 0 ms fires whenever the event loop comes round, so ticks counts the turns that
    // other events got.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // Noted at the moment the job ends, because the timer keeps ticking until the test is over.
    connect(&job, &PrintJob::finished, this, [&] { ticksBeforeEnd = ticks; });
    ticker.start();
    QString pane = numberedLines(3000);
    QVERIFY(job.printMessage(pane, "h", ""));
    pane.replace("line", "changed"); // the job printed its own copy
    QVERIFY(finished.wait(60000));
    QVERIFY2(ticksBeforeEnd > 2, qPrintable(QString::number(ticksBeforeEnd)));

    const QList<QStringList> pages = pdfPages(pdf);
    QCOMPARE(pages.last().last(), QString("line 3000"));
}

void tst_PrintJob::documentThatCannotOpenIsReported()
{
    // A file where the folder should be: nobody can write there.
    QFile blocker(dir->filePath("plain"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // print() reads this member, so the path has to be changed before the call; init() sets it
    // again for the next test.
    pdf = dir->filePath("plain/out.pdf");
    QVERIFY(!print(numberedLines(3)));

    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].contains("plain/out.pdf"), qPrintable(failures[0]));
    QCOMPARE(status.text, QString("Finger Wumble is ready for action!"));
    // init() sets its text past the history, so this entry can only come from the job putting the
    // old text back.
    QCOMPARE(status.history.last(), QString("Finger Wumble is ready for action!"));
}

void tst_PrintJob::noPrinterIsReported()
{
    // With a printer installed, the job below would really print on it.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer installed");
    PrintJob job(openDefaultPrinter, status);
    connectAsTheWindow(job);
    QSignalSpy finished(&job, &PrintJob::finished);
    // The job is accepted even so: a missing printer is reported through failed and finished, not
    // by the return value.
    QVERIFY(job.printMessage("A\r\n", "h", ""));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0], QString("No printer is installed."));
    QCOMPARE(failureKinds, QList {PrintJob::Failure::NoPrinter});
    QCOMPARE(status.text, QString("Finger Wumble is ready for action!"));
}

void tst_PrintJob::failedJobAbandonsItsDocument()
{
    int abandoned = 0;
    // The job's function reads this by reference each time it is called, so one PrintJob can get a
    // failing printer first and a working one later.
    bool failing = true;
    PrintJob job(
        [this, &abandoned, &failing]() -> std::unique_ptr<PrinterDevice> {
            if (!failing)
                return openPdfPrinter(pdf);
            return std::make_unique<FailingPrinter>(openPdfPrinter(pdf), 3, &abandoned);
        },
        status);
    connectAsTheWindow(job);
    QSignalSpy finished(&job, &PrintJob::finished);
    // 300 lines need five pages (68 + 3 * 69 = 275 on four), so the job is sure to reach page 3.
    QVERIFY(job.printMessage(numberedLines(300), "h", ""));
    QVERIFY(finished.wait(30000));
    // Takes the signal out of the spy, so that first() further down reads the second job's result.
    QCOMPARE(finished.takeFirst().first().toBool(), false);
    QCOMPARE(abandoned, 1);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0], QString("The printer is out of paper."));
    QCOMPARE(failureKinds, QList {PrintJob::Failure::Printer});
    // The two pages printed before the failure never became a document.
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(status.text, QString("Finger Wumble is ready for action!"));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // The next job starts clean, on page 1.
    failing = false;
    QVERIFY(job.printMessage(numberedLines(3), "h", ""));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), true);
    const QList<QStringList> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].value(0), QString("h -:- Finger Wumble v1.0 -:- Page 1"));
}

void tst_PrintJob::fileTakesThePlaceOfTheChosenOneWhenWhole_data()
{
    QTest::addColumn<bool>("fileThere");  // a file of that name is there before
    QTest::addColumn<int>("failingPage"); // 0: none fails
    QTest::addColumn<bool>("folderThere");
    QTest::newRow("new-file") << false << 0 << true;
    QTest::newRow("over-a-file") << true << 0 << true;
    QTest::newRow("fails-on-page-3") << true << 3 << true;
    QTest::newRow("fails-on-page-3-no-file") << false << 3 << true;
    QTest::newRow("no-folder") << false << 0 << false;
}

// The pages go into a new file beside the chosen one, which takes its place only once the
// document has ended well; a failure leaves what was there as it was, and nothing beside it.
void tst_PrintJob::fileTakesThePlaceOfTheChosenOneWhenWhole()
{
    QFETCH(bool, fileThere);
    QFETCH(int, failingPage);
    QFETCH(bool, folderThere);
    QString chosen = dir->filePath("chosen.pdf");
    if (!folderThere) {
        // A file where the folder should be: nobody can write there, whoever runs the test.
        QFile blocker(dir->filePath("plain"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        chosen = dir->filePath("plain/chosen.pdf");
    }
    // Not a PDF, so any writing into the old file would show when its bytes are compared.
    const QByteArray before = "an earlier file\n";
    if (fileThere) {
        QFile earlier(chosen);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(before);
    }
    // Listed after the test has made its own files, so a difference later comes from the job.
    // Hidden files count too, as a leftover beside the chosen file may have a name starting with a
    // dot.
    const QStringList filesBefore = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);

    int abandoned = 0;
    // printToFile() brings its own function for opening the document, so the one given here has no
    // printer to offer.
    PrintJob job([] { return nullptr; }, status);
    connectAsTheWindow(job);
    QSignalSpy finished(&job, &PrintJob::finished);
    const QPageLayout layout = driverLayout(QPageSize::A4);
    // The function refers to locals of the test, which must therefore live until the job has
    // ended.
    QVERIFY(job.printToFile(numberedLines(300), "h", "u", [&]() -> std::unique_ptr<PrinterDevice> {
        auto file = openPdfReplacement(chosen, layout);
        if (failingPage == 0)
            return file;
        return std::make_unique<FailingPrinter>(std::move(file), failingPage, &abandoned);
    }));
    QVERIFY(finished.wait(30000));
    const bool whole = failingPage == 0 && folderThere;
    QCOMPARE(finished.first().first().toBool(), whole);
    QCOMPARE(status.text, QString("Finger Wumble is ready for action!"));

    if (whole) {
        QCOMPARE(failures, QStringList());
        const QList<QStringList> pages = pdfPages(chosen);
        // Four pages hold at most about 275 lines, so 300 need a fifth.
        QVERIFY(pages.size() > 4);
        QCOMPARE(pages.last().last(), QString("line 300"));
        // Nothing but the chosen file may have been added. Without an earlier file the list before
        // is empty, so the order of names does not matter.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                 fileThere ? filesBefore : filesBefore + QStringList {"chosen.pdf"});
        return;
    }
    // Failures of printToFile() are of this kind even when the printer itself gives out in the
    // middle, where printMessage() reports Failure::Printer.
    QCOMPARE(failureKinds, QList {PrintJob::Failure::PdfFile});
    if (failingPage == 0) {
        // The reason names the file, as the user chose it, and the cause.
        QVERIFY2(failures[0].startsWith("Cannot save \"" + chosen + "\": "),
                 qPrintable(failures[0]));
        // The words around the name take 16 characters, so more than 20 leaves at least five for
        // the cause.
        QVERIFY2(failures[0].size() > chosen.size() + 20, qPrintable(failures[0]));
    } else {
        QCOMPARE(failures[0], QString("The printer is out of paper."));
        QCOMPARE(abandoned, 1);
    }
    QFile after(chosen);
    QCOMPARE(after.exists(), fileThere);
    if (fileThere) {
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }
    // The new file that took the first pages must be gone as well, after a failure on page 3 as
    // after one at the start.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
}

// The pointer checks need a GUI application, which this macro creates. The moc file is included
// below because the class with Q_OBJECT stands in this source file and not in a header.
QTEST_MAIN(tst_PrintJob)
#include "tst_printjob.moc"
