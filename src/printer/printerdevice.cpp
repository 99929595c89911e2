#include "printerdevice.h"

#include "printqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// A point is 1/72 inch and a twip 1/1440 inch, so a point holds 1440 / 72 = 20 twips.
constexpr double TwipsPerPoint = 20.0;
constexpr double TwipsPerInch = 1440.0;

constexpr int PdfDotsPerInch = 1200; // what QPrinter::HighResolution gives a PDF

// Where the pages go: a PDF file, and the print queue that takes it once it is ended, if any.
struct Destination
{
    QString pdfFile;
    QString queue;                        // empty: the file itself is the result
    QString media;                        // the paper's name, for the queue
    // Owned here so that the directory lasts as long as the device and is deleted with it, along
    // with a job file still inside. It stays null when the file itself is the result.
    std::unique_ptr<QTemporaryDir> spool; // holds the file of a queue's job
};

// A PDF file the user chose. QPrinter writes straight into the file it is given, so the pages
// go through a PDF writer into a QSaveFile instead, as a saved log's lines do: into a new file
// beside the chosen one, which takes its place only once the document has ended well. Until
// then, and on any failure, a file already there stays as it was.
struct Replacement
{
    explicit Replacement(const QString &fileName, const QPageLayout &layout)
        : file(std::make_unique<QSaveFile>(fileName)),
          writer(std::make_unique<QPdfWriter>(file.get()))
    {
        writer->setResolution(PdfDotsPerInch);
        writer->setPageLayout(layout);
    }

    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QPdfWriter> writer; // after the file: it writes into it
};

// QPrinter (or a PDF writer) and QPainter behind the printer object. The document begins at
// the first output, so the job settings can still change the paper until then.
class QtPrinterDevice final : public PrinterDevice
{
    Q_DECLARE_TR_FUNCTIONS(QtPrinterDevice)

public:
    // A device that refuses everything with `refusal`; `present` tells whether there is a
    // printer behind the refusal at all.
    QtPrinterDevice(const QString &refusal, bool present)
        : error(refusal), broken(true), printerPresent(present)
    {}

    QtPrinterDevice(std::unique_ptr<QPrinter> qtPrinter, Destination output)
        : printer(std::move(qtPrinter)), destination(std::move(output)), paper(printer.get()),
          font(QStringLiteral("Arial"), 10)
    {
        printer->setDocName(QStringLiteral("Finger Wumble"));
    }

    explicit QtPrinterDevice(std::unique_ptr<Replacement> chosenFile)
        : replacement(std::move(chosenFile)), paper(replacement->writer.get()),
          font(QStringLiteral("Arial"), 10)
    {
        replacement->writer->setTitle(QStringLiteral("Finger Wumble"));
    }

    ~QtPrinterDevice() override
    {
        // A document left open was never finished; it must not reach the printer.
        if (painter.isActive())
            abandon();
    }

    bool setPrintQuality(Quality quality) override
    {
        if (!usable())
            return false;
        const int dotsPerInch = int(quality);
        if (quality != Quality::High && dotsPerInch <= 0)
            return refuse(tr("The printer does not support print quality %1.").arg(dotsPerInch));
        if (!painter.isActive() && dotsPerInch > 0) {
            if (printer)
                printer->setResolution(dotsPerInch);
            else
                replacement->writer->setResolution(dotsPerInch);
        }
        return true;
    }

    bool setOrientation(Orientation orientation) override
    {
        if (!usable())
            return false;
        if (orientation != Orientation::Portrait && orientation != Orientation::Landscape)
            return refuse(tr("The printer does not support orientation %1.").arg(int(orientation)));
        const auto wanted =
            orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
        if (!paper->setPageOrientation(wanted))
            return refuse(tr("The printer refused the page orientation."));
        return true;
    }

    bool setScaleMode(ScaleMode scaleMode) override
    {
        if (!usable())
            return false;
        if (scaleMode != ScaleMode::Twips)
            return refuse(tr("Only twips are supported as the printer's unit."));
        return true;
    }

    double width() const override { return fullRect().width(); }
    double height() const override { return fullRect().height(); }
    double scaleWidth() const override { return paintRect().width(); }
    double scaleHeight() const override { return paintRect().height(); }

    double currentX() const override { return x; }
    double currentY() const override { return y; }
    void setCurrentX(double value) override { x = value; }
    void setCurrentY(double value) override { y = value; }

    int page() const override { return pageNumber; }

    bool setFontName(const QString &name) override
    {
        if (!usable())
            return false;
        font.setFamily(name);
        fontMetrics.reset();
        return true;
    }

    bool setFontSize(double points) override
    {
        if (!usable())
            return false;
        if (!(points > 0) || points > 2048)
            return refuse(tr("The font size %1 is not valid.").arg(points));
        font.setPointSizeF(points);
        fontMetrics.reset();
        return true;
    }

    bool setFontBold(bool on) override
    {
        if (!usable())
            return false;
        font.setBold(on);
        fontMetrics.reset();
        return true;
    }

    bool setFontItalic(bool on) override
    {
        if (!usable())
            return false;
        font.setItalic(on);
        fontMetrics.reset();
        return true;
    }

    bool setFontUnderline(bool on) override
    {
        if (!usable())
            return false;
        font.setUnderline(on);
        fontMetrics.reset();
        return true;
    }

    bool setDrawWidth(int pixels) override
    {
        if (!usable())
            return false;
        if (pixels < 1)
            return refuse(tr("The line width %1 is not valid.").arg(pixels));
        drawWidth = pixels;
        return true;
    }

    double textWidth(const QString &text) const override
    {
        if (!paper)
            return 0;
        return toTwips(metrics().horizontalAdvance(printableText(text)));
    }

    double textHeight(const QString &) const override
    {
        if (!paper)
            return 0;
        return lineHeight();
    }

    bool printLine(const QString &text) override
    {
        if (!beginDocument())
            return false;
        const double advance = lineHeight();
        // Text that would run off the bottom goes on a new page rather than being lost.
        if (y > 0 && y + advance > scaleHeight() && !newPage())
            return false;
        if (!text.isEmpty()) {
            if (painter.font() != font)
                painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(toDevice(x), toDevice(y) + metrics().ascent()),
                             printableText(text));
        }
        x = 0;
        y += advance;
        return true;
    }

    bool line(QPointF from, QPointF to, const QColor &colour) override
    {
        if (!beginDocument())
            return false;
        QPen pen(colour);
        pen.setWidth(drawWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(toDevice(from.x()), toDevice(from.y())),
                         QPointF(toDevice(to.x()), toDevice(to.y())));
        x = to.x();
        y = to.y();
        return true;
    }

    bool newPage() override
    {
        if (!beginDocument())
            return false;
        if (!paper->newPage())
            return fail(tr("The printer could not start a new page."));
        ++pageNumber;
        x = 0;
        y = 0;
        return true;
    }

    bool endDoc() override
    {
        if (!usable())
            return false;
        if (painter.isActive() && !painter.end())
            return fail(tr("The printer could not finish the document."));
        if (printer && printer->printerState() == QPrinter::Error)
            return fail(tr("The printer reported an error."));
        if (replacement && replacement->file->error() != QFileDevice::NoError)
            return fail(cannotSave(replacement->file->errorString()));
        fileWritten = false; // a finished document is no longer this device's to remove
        pageNumber = 1;
        x = 0;
        y = 0;
        return true;
    }

    bool handOver() override
    {
        if (replacement) {
            // Written out and put in the chosen file's place, or thrown away whole.
            if (!usable())
                return false;
            if (!replacement->file->commit())
                return fail(cannotSave(replacement->file->errorString()));
            return true;
        }
        if (destination.queue.isEmpty())
            return true;
        if (!usable())
            return false;
        const QString refusal =
            submitToPrintQueue(destination.queue, destination.pdfFile,
                               QStringLiteral("Finger Wumble"), destination.media);
        QFile::remove(destination.pdfFile);
        fileWritten = false;
        if (refusal.isEmpty())
            return true;
        return fail(
            tr("The printer \"%1\" did not take the job: %2").arg(destination.queue, refusal));
    }

    void abandon() override
    {
        if (painter.isActive()) {
            if (printer)
                printer->abort();
            painter.end();
        }
        if (replacement && replacement->file->isOpen()) {
            // The new file goes; the chosen one is left as it was.
            replacement->file->cancelWriting();
            replacement->file->commit();
        }
        // A file cannot be taken back from a print run; remove the partial one instead. A
        // queue's job has not been sent: nothing of it reaches the printer.
        if (fileWritten)
            QFile::remove(destination.pdfFile);
        fileWritten = false;
        pageNumber = 1;
        x = 0;
        y = 0;
    }

    QString errorString() const override { return error; }
    bool hasPrinter() const override { return printerPresent; }

private:
    bool usable() const { return !broken; }

    bool refuse(const QString &why)
    {
        error = why;
        return false;
    }

    bool fail(const QString &why)
    {
        broken = true;
        return refuse(why);
    }

    bool beginDocument()
    {
        if (!usable())
            return false;
        if (painter.isActive())
            return true;
        if (replacement) {
            if (!replacement->file->open(QIODevice::WriteOnly))
                return fail(cannotSave(replacement->file->errorString()));
            if (painter.begin(paper))
                return true;
            replacement->file->cancelWriting();
            replacement->file->commit();
            return fail(cannotSave(tr("the PDF document could not be started.")));
        }
        if (painter.begin(printer.get())) {
            fileWritten = true;
            return true;
        }
        if (destination.queue.isEmpty())
            return fail(tr("The file \"%1\" cannot be written.")
                            .arg(QFileInfo(destination.pdfFile).absoluteFilePath()));
        return fail(tr("The printer \"%1\" could not start a document.").arg(destination.queue));
    }

    // The chosen file as the user reads its name, and why it could not be written.
    QString cannotSave(const QString &why) const
    {
        const QString shown =
            QDir::toNativeSeparators(QFileInfo(replacement->file->fileName()).absoluteFilePath());
        return tr("Cannot save \"%1\": %2").arg(shown, why);
    }

    QRectF fullRect() const
    {
        if (!paper)
            return QRectF();
        const QRectF r = paper->pageLayout().fullRect(QPageLayout::Point);
        return QRectF(0, 0, r.width() * TwipsPerPoint, r.height() * TwipsPerPoint);
    }

    QRectF paintRect() const
    {
        if (!paper)
            return QRectF();
        const QRectF r = paper->pageLayout().paintRect(QPageLayout::Point);
        return QRectF(0, 0, r.width() * TwipsPerPoint, r.height() * TwipsPerPoint);
    }

    // Measuring builds the font for the printer; keep it until the font changes.
    const QFontMetricsF &metrics() const
    {
        if (!fontMetrics)
            fontMetrics.emplace(font, paper);
        return *fontMetrics;
    }
    double lineHeight() const { return toTwips(metrics().height()); }

    double dotsPerInch() const { return paper->logicalDpiX(); }
    double toTwips(double deviceUnits) const { return deviceUnits * TwipsPerInch / dotsPerInch(); }
    double toDevice(double twips) const { return twips * dotsPerInch() / TwipsPerInch; }

    std::unique_ptr<QPrinter> printer; // printing, or a PDF file a test reads back
    Destination destination;
    std::unique_ptr<Replacement> replacement; // exporting a PDF the user chose
    QPagedPaintDevice *paper = nullptr;       // the printer's or the writer's
    QPainter painter;
    QFont font;
    mutable std::optional<QFontMetricsF> fontMetrics;
    QString error;
    bool broken = false;
    bool printerPresent = true;
    bool fileWritten = false; // this device began the PDF file
    int drawWidth = 1;
    int pageNumber = 1;
    double x = 0;
    double y = 0;
};

std::unique_ptr<QPrinter> pdfPrinter(const QString &fileName, const QPageLayout &layout)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    printer->setPageLayout(layout);
    return printer;
}

} // namespace

std::unique_ptr<PrinterDevice> openDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return std::make_unique<QtPrinterDevice>(
            QPrinterInfo::availablePrinters().isEmpty()
                ? QCoreApplication::translate("PrinterDevice", "No printer is installed.")
                : QCoreApplication::translate("PrinterDevice",
                                              "No printer is chosen as the default printer."),
            false);
    }
    // The paper the queue takes by default, within the margins it can print, as the print
    // server describes them.
    QPrinter queue(info, QPrinter::HighResolution);
    const QPageSize paper = info.defaultPageSize();
    if (paper.isValid())
        queue.setPageSize(paper);
    const QPageLayout layout = queue.pageLayout();

    Destination destination;
    destination.queue = info.printerName();
    destination.media = layout.pageSize().key();
    destination.spool = std::make_unique<QTemporaryDir>();
    if (!destination.spool->isValid()) {
        return std::make_unique<QtPrinterDevice>(
            QCoreApplication::translate("PrinterDevice", "The print job cannot be prepared: %1.")
                .arg(destination.spool->errorString()),
            true);
    }
    destination.pdfFile = destination.spool->filePath(QStringLiteral("job.pdf"));
    return std::make_unique<QtPrinterDevice>(pdfPrinter(destination.pdfFile, layout),
                                             std::move(destination));
}

std::unique_ptr<PrinterDevice> openPdfPrinter(const QString &fileName)
{
    return openPdfPrinter(fileName, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                QMarginsF(6, 6, 6, 6), QPageLayout::Point));
}

std::unique_ptr<PrinterDevice> openPdfPrinter(const QString &fileName, const QPageLayout &layout)
{
    Destination destination;
    // The queue stays empty, so handOver() succeeds at once and the finished file remains where
    // the caller wanted it.
    destination.pdfFile = fileName;
    return std::make_unique<QtPrinterDevice>(pdfPrinter(fileName, layout), std::move(destination));
}

std::unique_ptr<PrinterDevice> openPdfReplacement(const QString &fileName,
                                                  const QPageLayout &layout)
{
    return std::make_unique<QtPrinterDevice>(std::make_unique<Replacement>(fileName, layout));
}

QString printableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\t') {
            // Appending before testing gives a tab at least one blank: after "ab" it fills up to
            // column 8, and at column 8 it goes on to 16. Columns count from the start of this
            // text, not from the page edge.
            do
                out.append(u' ');
            while (out.size() % 8 != 0);
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            out.append(u' ');
        } else {
            out.append(c);
        }
    }
    return out;
}
