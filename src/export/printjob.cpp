#include "printjob.h"

#include "gui/statusline.h"
#include "printer/printerdevice.h"
#include "printroutines.h"

#include <QElapsedTimer>
#include <QPointer>

namespace {

// Each slice prints lines for about this long before the event loop runs again.
constexpr qint64 SliceMilliseconds = 10;

} // namespace

PrintJob::PrintJob(PrinterFactory makePrinter, StatusLine &status, QObject *parent)
    : QObject(parent), printerFactory(std::move(makePrinter)), statusLine(status)
{
    sliceTimer.setInterval(0);
    connect(&sliceTimer, &QTimer::timeout, this, &PrintJob::printSlice);
}

PrintJob::~PrintJob()
{
    if (handOverThread) {
        // The document is with the print server already; its answer is not long in coming.
        handOverThread->wait();
        handOverThread.reset();
    }
    if (printing) {
        sliceTimer.stop();
        if (device)
            device->abandon();
        restoreScreen();
    }
}

bool PrintJob::printMessage(const QString &paneText, const QString &hostBoxText,
                            const QString &userBoxText)
{
    return start(paneText, hostBoxText, userBoxText, printerFactory, false);
}

bool PrintJob::printToFile(const QString &paneText, const QString &hostBoxText,
                           const QString &userBoxText, const PrinterFactory &openFile)
{
    return start(paneText, hostBoxText, userBoxText, openFile, true);
}

bool PrintJob::start(const QString &paneText, const QString &hostBoxText,
                     const QString &userBoxText, const PrinterFactory &makePrinter, bool toFile)
{
    // A second job would write into the same document as the first, and both would take the
    // status line.
    if (printing)
        return false;
    printing = true;
    jobPrinter = makePrinter;
    printingToFile = toFile;

    emit busyChanged(true);
    savedStatus = statusLine.statusText();
    statusLine.setStatusText(tr("Printing Message..."));

    lines = std::make_unique<PrintLayout::BodyLines>(paneText);
    rows.clear();
    nextRow = 0;
    finalLineTaken = false;
    label = PrintLayout::pageLabel(hostBoxText, userBoxText);
    pager = PrintLayout::Pager();

    // The document starts from the event loop too, so that the caller returns at once.
    QTimer::singleShot(0, this, &PrintJob::startDocument);
    return true;
}

bool PrintJob::isPrinting() const
{
    return printing;
}

void PrintJob::startDocument()
{
    if (!printing)
        return;
    device = jobPrinter();
    if (!device || !device->setPrintQuality(PrinterDevice::Quality::High)
        || !device->setOrientation(PrinterDevice::Orientation::Portrait)
        || !device->setScaleMode(PrinterDevice::ScaleMode::Twips)
        || !printPageHeader(*device, label) || !setBodyFont(*device)) {
        fail();
        return;
    }
    sliceTimer.start();
}

void PrintJob::printSlice()
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (nextRow >= rows.size() && !takeNextLine()) {
            endDocument();
            return;
        }
        const QString row = rows.at(nextRow++);
        const bool opensPage =
            finalLineTaken ? pager.finalRowOpensPage(rowFits()) : pager.nextRowOpensPage(rowFits());
        if (opensPage) {
            if (!device->newPage() || !printPageHeader(*device, label) || !setBodyFont(*device)) {
                fail();
                return;
            }
        }
        printLineFromLeft(*device, row);
    } while (clock.elapsed() < SliceMilliseconds);
}

// The rows of the next line, the final one last; false when all have been printed.
bool PrintJob::takeNextLine()
{
    QString line;
    if (lines->hasEndedLine()) {
        line = lines->takeEndedLine();
    } else if (!finalLineTaken) {
        // The text after the last line end, printed even when empty.
        line = lines->finalLine();
        finalLineTaken = true;
    } else {
        return false;
    }
    PrinterDevice &printer = *device;
    rows = PrintLayout::wrappedRows(
        printableText(line), [&printer](const QString &text) { return printer.textWidth(text); },
        printer.scaleWidth());
    nextRow = 0;
    return true;
}

bool PrintJob::rowFits() const
{
    return device->currentY() + device->textHeight(QString()) <= device->scaleHeight();
}

void PrintJob::endDocument()
{
    sliceTimer.stop();
    if (!device->endDoc()) {
        fail();
        return;
    }
    // The print server may take its time to answer: the window goes on meanwhile, and the job
    // ends when the answer is in.
    PrinterDevice *printer = device.get();
    handOverThread.reset(QThread::create([this, printer] { handedOver = printer->handOver(); }));
    connect(handOverThread.get(), &QThread::finished, this, &PrintJob::handOverEnded);
    handOverThread->start();
}

void PrintJob::handOverEnded()
{
    handOverThread->wait();
    handOverThread.reset();
    if (!handedOver) {
        fail();
        return;
    }
    device.reset();
    lines.reset();
    restoreScreen();
    printing = false;
    emit finished(true);
}

void PrintJob::fail()
{
    sliceTimer.stop();
    QString why = device ? device->errorString() : QString();
    if (why.isEmpty())
        why = tr("The printer failed.");
    Failure what = Failure::Printer;
    if (printingToFile)
        what = Failure::PdfFile;
    else if (device && !device->hasPrinter())
        what = Failure::NoPrinter;
    // Pages printed so far must not reach the printer, nor mix with the next job.
    if (device)
        device->abandon();
    device.reset();
    lines.reset();
    restoreScreen();
    printing = false;

    // The window shows the failure in a modal box, and the job may go while it is open.
    const QPointer<PrintJob> alive(this);
    emit failed(why, what);
    if (alive)
        emit finished(false);
}

void PrintJob::restoreScreen()
{
    emit busyChanged(false);
    statusLine.setStatusText(savedStatus);
}
