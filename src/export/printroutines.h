#pragma once

#include <QString>

class PrinterDevice;

// The steps a print job is made of. Those that return bool report a failure that ends the
// job; printLineFromLeft and drawHeaderRule skip what fails, so that one bad line never stops
// a job.

// Prints the header block at the top of the current page's printable area: a blank line in the
// font the printer holds, the right-aligned header in 7-point bold italic, and a rule between
// two 2-point blank lines. A label too long for the header is shortened in `label` itself, so
// that every later page shows the same text.
bool printPageHeader(PrinterDevice &printer, QString &label);

// Draws the rule under the header across the whole printable width.
void drawHeaderRule(PrinterDevice &printer);

// Prints one line from the left edge of the printable area.
void printLineFromLeft(PrinterDevice &printer, const QString &line);

bool setPrinterFont(PrinterDevice &printer, const QString &name, int size, bool bold, bool italic,
                    bool underline);

// The font of the body lines: Arial 10, plain.
bool setBodyFont(PrinterDevice &printer);
