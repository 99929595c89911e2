// The print and mail layouts, with a text width the input chooses: any pane text is printed
// whole and in order, at least one character a row, no row wider than the paper unless it is a
// single character, and no row below the paper unless it is the first of its page (the header
// label is cut by design, and is left out); the mail body goes in pieces of at most 1,024
// characters that give back the body whole, and a sender the form lets through cannot add a
// header line.

#include "fuzzinput.h"

#include "export/printjob.h"
#include "gui/statusline.h"
#include "mail/maillayout.h"
#include "mail/sendchecks.h"
#include "printer/printerdevice.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

namespace {

constexpr double BodyFontSize = 10; // points, as the body is printed

struct PrintedRow
{
    QString text;
    double top;
    bool firstOnPage;
};

// A printer on paper of the chosen size whose characters are as wide as the input chooses, by
// their code modulo 16, and whose lines are as high as their font size in points.
class MeasuringPrinter final : public PrinterDevice
{
public:
    MeasuringPrinter(const QList<int> &characterWidths, double widthTwips, double heightTwips,
                     QList<PrintedRow> *printed)
        : widths(characterWidths), paperWidth(widthTwips), paperHeight(heightTwips), rows(printed)
    {}

    bool setPrintQuality(Quality) override { return true; }
    bool setOrientation(Orientation) override { return true; }
    bool setScaleMode(ScaleMode) override { return true; }
    double width() const override { return paperWidth + 2 * 100; }
    double height() const override { return paperHeight + 2 * 100; }
    double scaleWidth() const override { return paperWidth; }
    double scaleHeight() const override { return paperHeight; }
    double currentX() const override { return x; }
    double currentY() const override { return y; }
    void setCurrentX(double to) override { x = to; }
    // A page's header starts at the top; the body font follows it.
    void setCurrentY(double to) override
    {
        y = to;
        inHeader = to == 0;
    }
    int page() const override { return pageNumber; }
    bool setFontName(const QString &) override
    {
        inHeader = false;
        return true;
    }
    bool setFontSize(double points) override
    {
        fontSize = points;
        return true;
    }
    bool setFontBold(bool) override { return true; }
    bool setFontItalic(bool) override { return true; }
    bool setFontUnderline(bool) override { return true; }
    bool setDrawWidth(int) override { return true; }
    double textWidth(const QString &text) const override
    {
        double sum = 0;
        for (const QChar c : printableText(text))
            sum += widths.at(c.unicode() % widths.size());
        return sum;
    }
    double textHeight(const QString &) const override { return fontSize * 20; }
    bool printLine(const QString &text) override
    {
        if (!inHeader) {
            rows->append({text, y, !bodyRowOnPage});
            bodyRowOnPage = true;
        }
        y += textHeight(text);
        return true;
    }
    bool line(QPointF, QPointF to, const QColor &) override
    {
        x = to.x();
        y = to.y();
        return true;
    }
    bool newPage() override
    {
        ++pageNumber;
        x = y = 0;
        bodyRowOnPage = false;
        return true;
    }
    bool endDoc() override { return true; }
    void abandon() override {}
    QString errorString() const override { return QString(); }

private:
    QList<int> widths;
    double paperWidth;
    double paperHeight;
    QList<PrintedRow> *rows;
    double x = 0;
    double y = 0;
    double fontSize = 12;
    int pageNumber = 1;
    bool bodyRowOnPage = false;
    bool inHeader = true;
};

class QuietStatus final : public StatusLine
{
public:
    QString statusText() const override { return text; }
    void setStatusText(const QString &to) override { text = to; }
    QString text;
};

// The lines of the pane as it shows them: at CR LF, LF alone and CR alone; the text after the
// last line end is the final line, empty or not.
QStringList paneLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

QStringList rowTexts(const QList<PrintedRow> &rows)
{
    QStringList texts;
    for (const PrintedRow &row : rows)
        texts << row.text;
    return texts;
}

// Whether the row that starts at `at` in the line is a single character of it. Asked of the
// line, not of the row alone: where a character ends depends on what stands before it.
bool isOneCharacter(const QString &line, qsizetype at, const QString &row)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    characters.setPosition(at);
    return characters.toNextBoundary() == at + row.size();
}

struct Paper
{
    QList<int> widths;
    double width;
    double height;
};

void checkPrint(const Paper &paper, const QString &text, const QString &host, const QString &user)
{
    const QList<int> &widths = paper.widths;
    const double paperWidth = paper.width;
    const double paperHeight = paper.height;

    QList<PrintedRow> rows;
    QuietStatus status;
    PrintJob job(
        [&] { return std::make_unique<MeasuringPrinter>(widths, paperWidth, paperHeight, &rows); },
        status);
    QEventLoop loop;
    bool printed = false;
    QObject::connect(&job, &PrintJob::finished, &loop, [&](bool done) {
        printed = done;
        loop.quit();
    });
    FUZZ_CHECK(job.printMessage(text, host, user), describe(text));
    loop.exec();
    FUZZ_CHECK(printed, describe(text));

    // Every line of the pane, in order, made of whole rows of at least one character each.
    qsizetype next = 0;
    QList<bool> singleCharacter;
    const QStringList lines = paneLines(text);
    for (const QString &paneLine : lines) {
        const QString line = printableText(paneLine);
        QString made;
        do {
            FUZZ_CHECK(next < rows.size(),
                       describe(text) + " lacks " + describe(line.mid(made.size())));
            const QString &row = rows.at(next++).text;
            FUZZ_CHECK(!row.isEmpty() || line.isEmpty(), describe(line) + " row "
                                                             + QString::number(next - 1) + " of "
                                                             + describe(rowTexts(rows).join(u'|')));
            made += row;
            FUZZ_CHECK(line.startsWith(made), describe(made) + " is not in " + describe(line));
            singleCharacter << isOneCharacter(line, made.size() - row.size(), row);
        } while (made.size() < line.size());
    }
    FUZZ_CHECK(next == rows.size(), describe(text) + ": rows " + QString::number(rows.size()));

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PrintedRow &row = rows.at(i);
        const double width =
            MeasuringPrinter(widths, paperWidth, paperHeight, nullptr).textWidth(row.text);
        FUZZ_CHECK(width <= paperWidth || singleCharacter.at(i),
                   describe(row.text) + " is " + QString::number(width) + " wide on "
                       + QString::number(paperWidth));
        FUZZ_CHECK(row.firstOnPage || row.top + BodyFontSize * 20 <= paperHeight,
                   describe(row.text) + " at " + QString::number(row.top) + " on "
                       + QString::number(paperHeight));
    }
}

void checkMail(const QString &sender, const QString &body)
{
    const QString date = QStringLiteral("Mon, 14 Dec 2026 17:00:00 +0000");
    const QString subject = QStringLiteral("Finger Wumble feedback");
    const QStringList headers = mailHeaderLines(sender, date, subject);
    const QStringList writes = mailWrites(sender, date, subject, body);
    FUZZ_CHECK(writes.mid(0, headers.size()) == headers, describe(sender));
    const QStringList pieces = writes.mid(headers.size());
    FUZZ_CHECK(pieces == mailBodyPieces(body), describe(body));
    FUZZ_CHECK(!pieces.isEmpty() && pieces.join(QString()) == QStringLiteral("\r\n") + body,
               describe(body));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        FUZZ_CHECK(pieces.at(i).size() <= MailPieceLength, QString::number(pieces.at(i).size()));
        FUZZ_CHECK(i + 1 == pieces.size() || pieces.at(i).size() == MailPieceLength,
                   QString::number(pieces.at(i).size()));
    }
    if (checkMailForm(sender, body) != SendCheck::Passed)
        return;
    for (const QString &header : headers)
        FUZZ_CHECK(header.endsWith(QStringLiteral("\r\n")) && header.count(u'\r') == 1
                       && header.count(u'\n') == 1,
                   describe(header));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "finger-wumble";
    static char *argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
    Q_UNUSED(offscreen);

    FuzzInput input(data, size);
    Paper paper;
    for (int i = 0; i < 16; ++i)
        paper.widths << int(input.takeChoice() % 200);
    paper.width = 200 + input.takeChoice16() % 12000;
    paper.height = 100 + input.takeChoice16() % 17000;
    const QString host = QString::fromUtf8(input.takePiece());
    const QString user = QString::fromUtf8(input.takePiece());
    // Any UTF-16, lone surrogates too: the pane holds what arrived, and what the user typed.
    const QByteArray rest = input.takeRest();
    const QString text(reinterpret_cast<const QChar *>(rest.constData()), rest.size() / 2);
    checkPrint(paper, text, host, user);
    checkMail(host, text);
    return 0;
}
