#pragma once

#include "printlayout.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class PrinterDevice;
class StatusLine;

// Makes the printer for one job: the default printer in the program, a PDF file in tests.
using PrinterFactory = std::function<std::unique_ptr<PrinterDevice>()>;

// Prints the output pane as one document, a few lines at a time from the event loop, so the
// window repaints and the server keeps answering while a long pane prints. The text and the
// label are copied when the job starts. The lines are those the pane shows, a line too long for
// the paper going on over the next rows, and every page opens with its header. The status line
// reads "Printing Message..." and the job is busy (for the window to show the wait cursor over
// every window) until the printer has taken the document; a failure, a refusal of the print
// server too, abandons the document and is reported through failed(), for the window to show.
// The same pages go into a PDF file the user chose through printToFile().
class PrintJob : public QObject
{
    Q_OBJECT

public:
    // What a failed job was to do, for the window to say it in the right words.
    enum class Failure {
        Printer,   // printing, which failed on the way
        NoPrinter, // printing, with no printer to print on
        PdfFile,   // writing the pages into a file the user chose
    };
    Q_ENUM(Failure)

    PrintJob(PrinterFactory makePrinter, StatusLine &status, QObject *parent = nullptr);
    ~PrintJob() override;

    // Starts printing the pane under a label made of the host and user boxes. Refused, doing
    // nothing and returning false, while a job is printing.
    bool printMessage(const QString &paneText, const QString &hostBoxText,
                      const QString &userBoxText);
    // The same on the device `openFile` makes for this job alone: a PDF file in place of the
    // printer. Refused as printMessage() is, since both are the one job.
    bool printToFile(const QString &paneText, const QString &hostBoxText,
                     const QString &userBoxText, const PrinterFactory &openFile);
    bool isPrinting() const;

signals:
    // The job has started (true) or has ended and given the screen back (false); the window
    // shows the wait cursor over every window meanwhile.
    void busyChanged(bool busy);
    // The job failed and its document was abandoned; `reason` is the printer's or the print
    // server's account of it (for a file, the file's name and the cause). Comes after the
    // status line and busyChanged(false), and before finished().
    void failed(const QString &reason, PrintJob::Failure what);
    // The job has ended: printed, or failed.
    void finished(bool printed);

private:
    bool start(const QString &paneText, const QString &hostBoxText, const QString &userBoxText,
               const PrinterFactory &makePrinter, bool toFile);
    void startDocument();
    void printSlice();
    bool takeNextLine();
    bool rowFits() const;
    void endDocument();
    void handOverEnded();
    void fail();
    void restoreScreen();

    PrinterFactory printerFactory;
    StatusLine &statusLine;

    PrinterFactory jobPrinter; // what the running job prints on
    bool printingToFile = false;
    QTimer sliceTimer;
    std::unique_ptr<PrinterDevice> device;
    std::unique_ptr<PrintLayout::BodyLines> lines;
    QStringList rows; // of the line being printed
    qsizetype nextRow = 0;
    bool finalLineTaken = false;
    PrintLayout::Pager pager;
    std::unique_ptr<QThread> handOverThread;
    std::atomic<bool> handedOver {false};
    QString label;
    QString savedStatus;
    bool printing = false;
};
