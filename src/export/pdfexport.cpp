#include "pdfexport.h"

#include "printer/printerdevice.h"
#include "savefolder.h"
#include "savelog.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPageLayout>

namespace PdfExport {

QString offeredName()
{
    return QCoreApplication::translate("PdfExport", "Finger Wumble Log.pdf");
}

QPageLayout pageLayout(const QLocale &locale)
{
    const auto paper =
        locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
    constexpr double HalfInch = 36; // points
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait,
                       QMarginsF(HalfInch, HalfInch, HalfInch, HalfInch), QPageLayout::Point);
}

std::unique_ptr<PrinterDevice> openFile(const QString &fileName)
{
    return openPdfReplacement(fileName, pageLayout(QLocale::system()));
}

bool exportOutput(QWidget *window, PrintJob &job, SaveFileDialog &dialog, SaveFolder &folder,
                  const FileOpener &open, const QString &paneText, const QString &hostBoxText,
                  const QString &userBoxText)
{
    if (job.isPrinting())
        return false;
    // The save dialog of Save As, in the folder it opens in.
    const QString fileName = getFileName(window, dialog, folder.folder(), offeredName());
    if (fileName.isEmpty())
        return false;
    if (!job.printToFile(paneText, hostBoxText, userBoxText,
                         [open, fileName] { return open(fileName); }))
        return false;
    // This job's end alone; the folder outlives the job, as both belong to the window.
    QObject::connect(
        &job, &PrintJob::finished, &job,
        [&folder, fileName](bool written) {
            if (written)
                folder.saved(fileName);
        },
        Qt::SingleShotConnection);
    return true;
}

} // namespace PdfExport
