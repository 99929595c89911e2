/*
 * Runs pdftotext and parses its standard output, either as laid-out text cut into pages and lines
 * or as bounding-box markup searched for page and word tags. Both functions block for up to 30
 * seconds and return an empty list when the tool cannot be started, takes too long or exits with
 * an error.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>

QList<QStringList> pdfPages(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    // Two pages "A\fB\f" split into "A", "B" and an empty string, which would otherwise count as a
    // third page.
    pages.removeLast(); // after the last page's form feed
    QList<QStringList> result;
    for (const QString &page : pages) {
        QStringList lines;
        for (const QString &line : page.split(u'\n')) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
        result << lines;
    }
    return result;
}

QList<PdfPage> pdfWords(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                     QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    // Captures 1 and 2 are a page's size, 3 to 6 a word's box and 7 its text.
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" )re"
                       R"re(yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    auto match = tag.globalMatch(QString::fromUtf8(pdftotext.readAllStandardOutput()));
    while (match.hasNext()) {
        const QRegularExpressionMatch m = match.next();
        // Capture 1 is empty when the word alternative matched. A word belongs to the page tag
        // last seen before it.
        if (!m.captured(1).isEmpty()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            const QPointF topLeft(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF bottomRight(m.captured(5).toDouble(), m.captured(6).toDouble());
            pages.last().words.append({m.captured(7), QRectF(topLeft, bottomRight)});
        }
    }
    return pages;
}
