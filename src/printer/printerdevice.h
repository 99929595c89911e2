#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <memory>

class QPageLayout;

// A page printer in the manner of the classic printer object: a current position and a current
// font, text printed line by line, straight lines, pages and a document that begins with the
// first output and ends with endDoc(). Sizes and positions are in twips (1/1440 inch); the
// position is measured from the top-left corner of the printable area.
//
// Settings and operations that fail return false and leave a plain description in
// errorString(). A device whose document could not be opened, or that has no printer behind
// it, refuses every later setting and operation.
class PrinterDevice
{
public:
    // Job settings, made before the first output, with the classic printer object's values.
    // A quality is High or a resolution in dots per inch, a positive value.
    enum class Quality : int { High = -4 };
    enum class Orientation : int { Portrait = 1, Landscape = 2 };
    enum class ScaleMode : int { Twips = 1 };

    virtual ~PrinterDevice() = default;

    virtual bool setPrintQuality(Quality quality) = 0;
    virtual bool setOrientation(Orientation orientation) = 0;
    virtual bool setScaleMode(ScaleMode scaleMode) = 0;

    // Physical page size and printable area.
    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;

    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;

    // 1 on the first page of a document, one more after each new page.
    virtual int page() const = 0;

    virtual bool setFontName(const QString &name) = 0;
    virtual bool setFontSize(double points) = 0;
    virtual bool setFontBold(bool on) = 0;
    virtual bool setFontItalic(bool on) = 0;
    virtual bool setFontUnderline(bool on) = 0;

    // Pen width for lines, in device pixels.
    virtual bool setDrawWidth(int pixels) = 0;

    // Size of a one-line text in the current font; its height is the line height.
    virtual double textWidth(const QString &text) const = 0;
    virtual double textHeight(const QString &text) const = 0;

    // Prints the text at the current position, then moves to the start of the next line.
    virtual bool printLine(const QString &text) = 0;
    // Draws a straight line and leaves the current position at its end point.
    virtual bool line(QPointF from, QPointF to, const QColor &colour) = 0;
    // Ends the page; the next one starts at the top-left corner with the same font.
    virtual bool newPage() = 0;
    // Ends the document; the next output starts a new one on page 1.
    virtual bool endDoc() = 0;
    // Hands the ended document to the printer and tells whether the printer took it. It may
    // wait on a print server, so a job calls it off the GUI thread, and calls nothing else on
    // the device meanwhile. A document that is complete once ended (a file) has nothing to do.
    virtual bool handOver() { return true; }
    // Drops the document begun so far, so that nothing of it is printed.
    virtual void abandon() = 0;

    virtual QString errorString() const = 0;
    // False for a device that refuses everything because there is no printer to print on: none
    // is installed, or none is the default.
    virtual bool hasPrinter() const { return true; }
};

// The system's default printer, or a device that refuses everything with a plain description
// when no printer is installed or none is the default. The pages are laid out on the paper the
// printer takes by default, within the margins it can print, into a PDF document that
// handOver() gives to the print server.
std::unique_ptr<PrinterDevice> openDefaultPrinter();

// A PDF file on A4 paper with narrow margins like a real printer's; the file is written when
// the document begins and completed by endDoc().
std::unique_ptr<PrinterDevice> openPdfPrinter(const QString &fileName);
// The same on the paper and within the margins of `layout`.
std::unique_ptr<PrinterDevice> openPdfPrinter(const QString &fileName, const QPageLayout &layout);

// A PDF file the user chose, on the paper and within the margins of `layout`. The pages go into
// a new file beside it, which handOver() puts in its place once the document has ended well
// (so the job calls it off the GUI thread); until then, after abandon() and on any failure, a
// file already there stays as it was, and the new one is gone. Failures name the chosen file.
std::unique_ptr<PrinterDevice> openPdfReplacement(const QString &fileName,
                                                  const QPageLayout &layout);

// The text as drawn on paper: a tab moves to the next column that is a multiple of eight and
// other control characters print as a blank, so that text on either side stays apart.
QString printableText(const QString &text);
