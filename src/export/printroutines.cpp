#include "printroutines.h"

#include "printer/printerdevice.h"
#include "printlayout.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace {

// Positions of the rule are whole twips in a 16-bit number; a half goes to the even neighbour.
double wholeTwips(double value)
{
    const double rounded = std::nearbyint(value);
    return qBound<double>(std::numeric_limits<qint16>::min(), rounded,
                          std::numeric_limits<qint16>::max());
}

} // namespace

bool printPageHeader(PrinterDevice &printer, QString &label)
{
    // The position counts from the top of the printable area, which lies below the printer's
    // top margin already: starting there keeps the margin from being counted twice.
    printer.setCurrentY(0);
    label = PrintLayout::shortenedLabel(label);
    const QString header = PrintLayout::headerText(label, printer.page());

    printLineFromLeft(printer, QString());

    if (!printer.setFontSize(7) || !printer.setFontItalic(true) || !printer.setFontBold(true))
        return false;

    const double margin = (printer.width() - printer.scaleWidth()) / 2;
    const auto textWidth = [&printer](const QString &text) { return printer.textWidth(text); };
    printLineFromLeft(printer,
                      PrintLayout::rightAligned(header, textWidth, printer.width(), margin));

    if (!printer.setFontSize(2))
        return false;
    printLineFromLeft(printer, QString());
    drawHeaderRule(printer);
    printLineFromLeft(printer, QString());
    return true;
}

void drawHeaderRule(PrinterDevice &printer)
{
    printer.setDrawWidth(5);
    const double y = wholeTwips(printer.currentY() - printer.textHeight(QStringLiteral("A")) / 4);
    const double x2 = wholeTwips(printer.scaleWidth());
    printer.line(QPointF(0, y), QPointF(x2, y), Qt::black);
}

void printLineFromLeft(PrinterDevice &printer, const QString &line)
{
    printer.setCurrentX(0);
    printer.printLine(line);
}

bool setPrinterFont(PrinterDevice &printer, const QString &name, int size, bool bold, bool italic,
                    bool underline)
{
    return printer.setFontName(name) && printer.setFontSize(size) && printer.setFontBold(bold)
           && printer.setFontItalic(italic) && printer.setFontUnderline(underline);
}

bool setBodyFont(PrinterDevice &printer)
{
    return setPrinterFont(printer, QStringLiteral("Arial"), 10, false, false, false);
}
