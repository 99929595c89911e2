#include "export/pdfexport.h"
#include "export/savefolder.h"
#include "gui/statusline.h"
#include "printer/printerdevice.h"

#include "chosenpath.h"

#include <QtTest>

#include <QLocale>
#include <QPageLayout>

namespace {

struct Status final : StatusLine
{
    QString statusText() const override { return text; }
    void setStatusText(const QString &newText) override { text = newText; }
    QString text;
};

} // namespace

class tst_PdfExport : public QObject
{
    Q_OBJECT

private slots:
    void paperFollowsTheLocale_data();
    void paperFollowsTheLocale();
    void fileIsAskedForWhereSaveAsAsks();
};

void tst_PdfExport::paperFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QPageSize::Letter;
    QTest::newRow("es_US") << QLocale(QLocale::Spanish, QLocale::UnitedStates) << QPageSize::Letter;
    // Imperial units elsewhere still print on A4.
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QPageSize::A4;
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QPageSize::A4;
    QTest::newRow("C") << QLocale::c() << QPageSize::A4;
}

void tst_PdfExport::paperFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QPageSize::PageSizeId, paper);
    const QPageLayout layout = PdfExport::pageLayout(locale);
    QCOMPARE(layout.pageSize().id(), paper);
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    QCOMPARE(layout.margins(QPageLayout::Point), QMarginsF(36, 36, 36, 36));
}

// The dialog opens where Save As's opens, and a file written whole moves that folder to its own.
// A second job would share the first one's status line: while one prints, Export as PDF asks
// for nothing rather than drop the user's choice afterwards.
void tst_PdfExport::fileIsAskedForWhereSaveAsAsks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Status status;
    PrintJob job([&dir] { return openPdfPrinter(dir.filePath("printed.pdf")); }, status);
    QSignalSpy finished(&job, &PrintJob::finished);
    ChosenPath dialog;
    SaveFolder folder;
    QString opened;
    const PdfExport::FileOpener open = [&opened](const QString &fileName) {
        opened = fileName;
        return PdfExport::openFile(fileName);
    };
    const auto exportPane = [&](const QString &path) {
        dialog.path = path;
        return PdfExport::exportOutput(nullptr, job, dialog, folder, open, "exported\r\n", "h", "");
    };

    QVERIFY(job.printMessage("printed\r\n", "h", ""));
    QVERIFY(!exportPane(dir.filePath("exported.pdf")));
    QCOMPARE(dialog.offeredNames, QStringList());
    QVERIFY(finished.wait(30000));

    // Nowhere to write: the folder stays where it was.
    QVERIFY(exportPane(dir.filePath("missing/exported.pdf")));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.last().first().toBool(), false);
    QCOMPARE(folder.folder(), QDir::homePath());

    QVERIFY(exportPane(dir.filePath("exported.pdf")));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.last().first().toBool(), true);
    QCOMPARE(opened, dialog.path);
    QVERIFY(QFileInfo(dialog.path).size() > 0);
    QCOMPARE(dialog.offeredNames, QStringList(2, "Finger Wumble Log.pdf"));
    QCOMPARE(dialog.folders, QStringList(2, QDir::homePath()));
    QCOMPARE(folder.folder(), dir.path());

    // Cancelled: no job.
    QVERIFY(!exportPane(QString()));
    QCOMPARE(dialog.folders.last(), dir.path());
    QVERIFY(!job.isPrinting());
}

QTEST_MAIN(tst_PdfExport)
#include "tst_pdfexport.moc"
