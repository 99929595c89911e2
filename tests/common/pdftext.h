#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Printed pages read back from a PDF file by pdftotext (poppler-utils).

// The lines of each page as laid out, trimmed, empty lines left out.
QList<QStringList> pdfPages(const QString &path);

// A word found on a page, with its box in points from the page's top left corner.
struct PdfWord
{
    QString text;
    QRectF box;
};

struct PdfPage
{
    QSizeF size; // in points
    QList<PdfWord> words;
};

QList<PdfPage> pdfWords(const QString &path);
