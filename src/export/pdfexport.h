#pragma once

#include "printjob.h"

#include <QString>

#include <functional>
#include <memory>

class PrinterDevice;
class SaveFileDialog;
class SaveFolder;
class QLocale;
class QPageLayout;
class QWidget;

// "Export as PDF...": the pages Print would print, header and all, into a PDF file the user
// picks in the save dialog of "Save As...", which opens in the same folder. The file is put in
// place only once the document has ended well; on a failure a file already there stays as it
// was.
namespace PdfExport {

// Makes the device that writes the file the user chose.
using FileOpener = std::function<std::unique_ptr<PrinterDevice>(const QString &fileName)>;

// The name the save dialog offers.
QString offeredName();

// The paper of the document: Letter where the locale measures in US units, A4 everywhere else,
// within margins of half an inch, which any printer can print.
QPageLayout pageLayout(const QLocale &locale);

// The file on the paper of the user's locale.
std::unique_ptr<PrinterDevice> openFile(const QString &fileName);

// Asks for the file in `folder`'s folder, then starts the job writing the pane into it,
// labelled with the host and user boxes as Print labels its pages; the pane and the boxes are
// taken as they are before the dialog opens. A file written whole moves `folder` to its own, as
// a saved log does. False, with no dialog shown, while the job prints (a second job would share
// its status line), and false when the user cancels. A failure comes from the job's failed().
bool exportOutput(QWidget *window, PrintJob &job, SaveFileDialog &dialog, SaveFolder &folder,
                  const FileOpener &open, const QString &paneText, const QString &hostBoxText,
                  const QString &userBoxText);

} // namespace PdfExport
