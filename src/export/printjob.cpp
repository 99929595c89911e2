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
    : QObject(parent), m_makePrinter(std::move(makePrinter)), m_status(status)
{
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &PrintJob::printSlice);
}

PrintJob::~PrintJob()
{
    if (m_handOver) {
        // The document is with the print server already; its answer is not long in coming.
        m_handOver->wait();
        m_handOver.reset();
    }
    if (m_printing) {
        m_slices.stop();
        if (m_printer)
            m_printer->abandon();
        restoreScreen();
    }
}

bool PrintJob::printMessage(const QString &paneText, const QString &hostBoxText,
                            const QString &userBoxText)
{
    return start(paneText, hostBoxText, userBoxText, m_makePrinter, false);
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
    if (m_printing)
        return false;
    m_printing = true;
    m_jobPrinter = makePrinter;
    m_toFile = toFile;

    emit busyChanged(true);
    m_savedStatus = m_status.statusText();
    m_status.setStatusText(tr("Printing Message..."));

    m_lines = std::make_unique<PrintLayout::BodyLines>(paneText);
    m_rows.clear();
    m_nextRow = 0;
    m_finalLineTaken = false;
    m_label = PrintLayout::pageLabel(hostBoxText, userBoxText);
    m_pager = PrintLayout::Pager();

    // The document starts from the event loop too, so that the caller returns at once.
    QTimer::singleShot(0, this, &PrintJob::startDocument);
    return true;
}

bool PrintJob::isPrinting() const
{
    return m_printing;
}

void PrintJob::startDocument()
{
    if (!m_printing)
        return;
    m_printer = m_jobPrinter();
    if (!m_printer || !m_printer->setPrintQuality(PrinterDevice::Quality::High)
        || !m_printer->setOrientation(PrinterDevice::Orientation::Portrait)
        || !m_printer->setScaleMode(PrinterDevice::ScaleMode::Twips)
        || !printPageHeader(*m_printer, m_label) || !setBodyFont(*m_printer)) {
        fail();
        return;
    }
    m_slices.start();
}

void PrintJob::printSlice()
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (m_nextRow >= m_rows.size() && !takeNextLine()) {
            endDocument();
            return;
        }
        const QString row = m_rows.at(m_nextRow++);
        const bool opensPage = m_finalLineTaken ? m_pager.finalRowOpensPage(rowFits())
                                                : m_pager.nextRowOpensPage(rowFits());
        if (opensPage) {
            if (!m_printer->newPage() || !printPageHeader(*m_printer, m_label)
                || !setBodyFont(*m_printer)) {
                fail();
                return;
            }
        }
        printLineFromLeft(*m_printer, row);
    } while (clock.elapsed() < SliceMilliseconds);
}

// The rows of the next line, the final one last; false when all have been printed.
bool PrintJob::takeNextLine()
{
    QString line;
    if (m_lines->hasEndedLine()) {
        line = m_lines->takeEndedLine();
    } else if (!m_finalLineTaken) {
        // The text after the last line end, printed even when empty.
        line = m_lines->finalLine();
        m_finalLineTaken = true;
    } else {
        return false;
    }
    PrinterDevice &printer = *m_printer;
    m_rows = PrintLayout::wrappedRows(
        printableText(line), [&printer](const QString &text) { return printer.textWidth(text); },
        printer.scaleWidth());
    m_nextRow = 0;
    return true;
}

bool PrintJob::rowFits() const
{
    return m_printer->currentY() + m_printer->textHeight(QString()) <= m_printer->scaleHeight();
}

void PrintJob::endDocument()
{
    m_slices.stop();
    if (!m_printer->endDoc()) {
        fail();
        return;
    }
    // The print server may take its time to answer: the window goes on meanwhile, and the job
    // ends when the answer is in.
    PrinterDevice *printer = m_printer.get();
    m_handOver.reset(QThread::create([this, printer] { m_handedOver = printer->handOver(); }));
    connect(m_handOver.get(), &QThread::finished, this, &PrintJob::handOverEnded);
    m_handOver->start();
}

void PrintJob::handOverEnded()
{
    m_handOver->wait();
    m_handOver.reset();
    if (!m_handedOver) {
        fail();
        return;
    }
    m_printer.reset();
    m_lines.reset();
    restoreScreen();
    m_printing = false;
    emit finished(true);
}

void PrintJob::fail()
{
    m_slices.stop();
    QString why = m_printer ? m_printer->errorString() : QString();
    if (why.isEmpty())
        why = tr("The printer failed.");
    Failure what = Failure::Printer;
    if (m_toFile)
        what = Failure::PdfFile;
    else if (m_printer && !m_printer->hasPrinter())
        what = Failure::NoPrinter;
    // Pages printed so far must not reach the printer, nor mix with the next job.
    if (m_printer)
        m_printer->abandon();
    m_printer.reset();
    m_lines.reset();
    restoreScreen();
    m_printing = false;

    // The window shows the failure in a modal box, and the job may go while it is open.
    const QPointer<PrintJob> alive(this);
    emit failed(why, what);
    if (alive)
        emit finished(false);
}

void PrintJob::restoreScreen()
{
    emit busyChanged(false);
    m_status.setStatusText(m_savedStatus);
}
