/*
 * Sends the pane's text, as it stands when the command is given, to a log file, the printer or a
 * PDF. Saving goes through a LogWriter, printing and PDF export through one PrintJob, and both
 * file commands pass on the same saveFolder. Failures arrive by signal and end in a message box
 * over the main window.
 */
#include "outputcommands.h"

#include "queryrow.h"
#include "shellservices.h"

#include "export/logwriter.h"
#include "export/pdfexport.h"
#include "gui/messageboxes.h"
#include "gui/waitcursor.h"
#include "pane/outputpane.h"

OutputCommands::OutputCommands(const ShellServices &shellServices, OutputPane &outputPane,
                               QueryRow &queryRow, BusyState &busyState, StatusLine &status,
                               QWidget &mainWindow)
    : QObject(&mainWindow), services(shellServices), pane(outputPane), row(queryRow),
      busy(busyState), window(mainWindow)
{
    printJob = new PrintJob(services.makePrinter, status, this);
    connect(printJob, &PrintJob::failed, this, &OutputCommands::showPrintFailure);
    // Without a context object: the job's last busyChanged(false) may come from the
    // destructor, and the pointer must be given back even then.
    connect(printJob, &PrintJob::busyChanged, &showWaitCursorEverywhere);
}

OutputCommands::~OutputCommands()
{
    // Deleted here, not left to QObject's clean-up of children, which runs after this class's own
    // part is gone: a job that ends now can still reach showPrintFailure.
    delete printJob;
}

void OutputCommands::saveOutput()
{
    LogWriter *writer =
        saveOutputAsLog(&window, logWrite, pane.text(), *services.saveDialog, saveFolder, busy);
    // The writer may be null, and then there is no signal to connect.
    if (writer)
        connect(writer, &LogWriter::failed, this, &OutputCommands::showSaveFailure);
}

void OutputCommands::showSaveFailure(const QString &reason)
{
    services.messageBoxes->show(&window, reason, BoxStyle::Warning, applicationTitle());
}

void OutputCommands::printOutput()
{
    printJob->printMessage(pane.text(), row.host(), row.user());
}

void OutputCommands::showPrintFailure(const QString &reason, PrintJob::Failure what)
{
    switch (what) {
    case PrintJob::Failure::Printer:
        services.messageBoxes->show(&window, reason, BoxStyle::Critical, tr("Print Error"));
        break;
    case PrintJob::Failure::NoPrinter:
        services.messageBoxes->show(
            &window,
            reason + u' ' + tr("File, Export as PDF... writes the pages to a file instead."),
            BoxStyle::Critical, tr("Print Error"));
        break;
    case PrintJob::Failure::PdfFile: // as Save As tells its failures
        services.messageBoxes->show(&window, reason, BoxStyle::Warning, applicationTitle());
        break;
    }
}

void OutputCommands::exportPdf()
{
    // The job is the one that prints, so its failed signal reaches showPrintFailure from here,
    // too.
    PdfExport::exportOutput(&window, *printJob, *services.saveDialog, saveFolder,
                            services.openPdfFile, pane.text(), row.host(), row.user());
}
