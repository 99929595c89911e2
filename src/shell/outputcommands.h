#pragma once

#include "export/printjob.h"
#include "export/savefolder.h"
#include "export/savelog.h"

#include <QObject>

class BusyState;
class OutputPane;
class QueryRow;
class QWidget;
class StatusLine;
struct ShellServices;

// File > Save As..., Print and Export as PDF...: the pane as a log file, on the printer, or as
// the printed pages in a file, under a header naming the query the boxes show. Each failure is
// said in a box over the window. Save As marks the window busy while it writes; a print job
// shows the wait cursor over every window of the program instead, and a second one while it
// runs does nothing. Both dialogs open in one folder, where the last file went.
class OutputCommands : public QObject
{
    Q_OBJECT

public:
    OutputCommands(const ShellServices &services, OutputPane &pane, QueryRow &row, BusyState &busy,
                   StatusLine &status, QWidget &window);
    // A print job still running gives back the status line and the pointer as it ends.
    ~OutputCommands() override;

    void saveOutput();
    void printOutput();
    // The pages Print would print, into a file: a printer is not needed.
    void exportPdf();

private:
    void showSaveFailure(const QString &reason);
    void showPrintFailure(const QString &reason, PrintJob::Failure what);

    const ShellServices &services;
    OutputPane &pane;
    QueryRow &row;
    BusyState &busy;
    QWidget &window;
    PrintJob *printJob = nullptr;
    RunningLogWrite logWrite; // Save As...'s write while it runs
    SaveFolder saveFolder;    // where the save dialogs open
};
