#include "pane/panepages.h"
#include "pane/paneselectiondata.h"
#include "pane/panetext.h"

#include <QTest>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// The data of every page, oldest first.
QStringList pageNames(const PanePages &pages)
{
    QStringList names;
    for (int page = 0; page < pages.count(); ++page)
        names << pages.data(page).toString();
    return names;
}

// Each answer, one line, takes a chunk and a block of the line index: 4 MiB.
void answer(PanePages &pages, PaneText &newest, const QString &name)
{
    newest.appendLine(QStringLiteral("answer of ") + pages.data(pages.count() - 1).toString());
    pages.keepNewest({}, name);
}

} // namespace

class TestPanePages : public QObject
{
    Q_OBJECT

private slots:
    void oldestGoFirst_data();
    void oldestGoFirst();
    void keptTextIsMovedNotCopied();
    void queryFromAnOlderPageDropsWhatIsAhead();
    void newestComesBackWhereItWasLeft();
};

void TestPanePages::oldestGoFirst_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("limitMiB");
    QTest::addColumn<bool>("lookingBack"); // at the oldest, while the newest grows
    QTest::addColumn<QStringList>("pages");

    // Each answer kept takes 4 MiB; the newest, grown to two chunks at the end, 6 MiB.
    QStringList lastOnes;
    for (int i = 4; i <= 24; ++i)
        lastOnes << QString::number(i);
    QTest::newRow("within-both") << 3 << 256 << false << QStringList {"0", "1", "2"};
    QTest::newRow("most-pages") << 25 << 256 << false << lastOnes;
    QTest::newRow("memory-in-all") << 6 << 16 << false << QStringList {"3", "4", "5"};
    QTest::newRow("memory-with-the-newest") << 6 << 20 << false << QStringList {"2", "3", "4", "5"};
    QTest::newRow("shown-page-stays") << 6 << 16 << true << QStringList {"1", "4", "5"};
    QTest::newRow("only-the-shown-left") << 6 << 4 << true << QStringList {"4", "5"};
}

void TestPanePages::oldestGoFirst()
{
    QFETCH(int, answers);
    QFETCH(int, limitMiB);
    QFETCH(bool, lookingBack);
    QFETCH(QStringList, pages);
    PaneText newest;
    newest.setMemoryLimit(limitMiB * MiB);
    OfferedSelection offered;
    PanePages kept(newest, offered);
    kept.setNewestData(QStringLiteral("0"));
    int dropped = 0;
    for (int i = 1; i < answers; ++i) {
        newest.appendLine(QStringLiteral("answer"));
        dropped += kept.keepNewest({}, QString::number(i));
    }
    if (lookingBack)
        kept.show(0, {});
    newest.appendLine(QStringLiteral("callers"));
    newest.append(QString(PaneText::ChunkSize, u'.'));
    dropped += kept.keepWithinBounds();

    QCOMPARE(pageNames(kept), pages);
    QCOMPARE(dropped, answers - kept.count());
    QVERIFY(kept.count() - 1 <= PanePages::MostKept);
    if (lookingBack)
        QCOMPARE(kept.data(kept.shown()).toString(), pages.first());
    else
        QVERIFY(kept.keptBytes() + newest.memoryBytes() <= newest.memoryLimit());
}

// Keeping a pane takes its memory as it is: the kept text's characters are where the newest's
// were, and the newest starts empty within the same limit.
void TestPanePages::keptTextIsMovedNotCopied()
{
    PaneText newest;
    newest.setMemoryLimit(100 * MiB);
    newest.appendLine(QStringLiteral("Login: bob"));
    const auto storage = [](const PaneText &text) {
        const void *where = nullptr;
        text.visitStorage(0, 1, [&where](qsizetype, const auto *data, qsizetype) {
            where = data;
            return false;
        });
        return where;
    };
    const void *before = storage(newest);
    OfferedSelection offered;
    PanePages pages(newest, offered);
    QCOMPARE(pages.keepNewest({}, QStringLiteral("next")), 0);
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.text(0).text(), QStringLiteral("Login: bob\r\n"));
    QCOMPARE(storage(pages.text(0)), before);
    QVERIFY(newest.isEmpty());
    QCOMPARE(newest.memoryLimit(), 100 * MiB);
    QCOMPARE(&pages.shownText(), &newest);

    // An empty newest keeps nothing.
    QCOMPARE(pages.keepNewest({}, QStringLiteral("again")), 0);
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.data(1).toString(), QStringLiteral("again"));
}

void TestPanePages::queryFromAnOlderPageDropsWhatIsAhead()
{
    PaneText newest;
    OfferedSelection offered;
    PanePages pages(newest, offered);
    pages.setNewestData(QStringLiteral("start"));
    for (const char *name : {"first", "second", "third"})
        answer(pages, newest, QString::fromLatin1(name));
    newest.appendLine(QStringLiteral("answer of third"));
    QCOMPARE(pageNames(pages), (QStringList {"start", "first", "second", "third"}));

    PanePages::Place place;
    place.caret = 3;
    pages.show(1, {});
    QCOMPARE(pages.shownText().text(), QStringLiteral("answer of first\r\n"));
    QCOMPARE(pages.keepNewest(place, QStringLiteral("again")), 0); // none went for the bound
    QCOMPARE(pageNames(pages), (QStringList {"start", "first", "again"}));
    QVERIFY(pages.showsNewest());
    QVERIFY(newest.isEmpty());
    QCOMPARE(pages.show(1, {}).caret, 3); // left where it was read
}

// Looking back, the newest goes on growing and losing its oldest lines; when it is shown again
// the caret and the view stand on the text they stood on.
void TestPanePages::newestComesBackWhereItWasLeft()
{
    PaneText newest;
    newest.setMemoryLimit(16 * MiB);
    OfferedSelection offered;
    PanePages pages(newest, offered);
    answer(pages, newest, QStringLiteral("first"));
    for (int i = 0; newest.length() < PaneText::ChunkSize + 1000; ++i)
        newest.appendLine(QStringLiteral("caller %1").arg(i));
    const qsizetype line = newest.lineCount() - 3;
    PanePages::Place left;
    left.caret = left.anchor = newest.lineStart(line);
    left.top = {line - 1, 0};
    const QString there = newest.substring(left.caret, 12);

    pages.show(0, left);
    QVERIFY(!pages.newestGrewWhileAway());
    newest.setMemoryLimit(3 * MiB); // the first chunk goes
    newest.appendLine(QStringLiteral("one more"));
    QVERIFY(pages.newestGrewWhileAway());
    QVERIFY(newest.droppedLines() > 0);

    const PanePages::Place back = pages.show(1, {});
    QVERIFY(!pages.newestGrewWhileAway());
    QCOMPARE(newest.substring(back.caret, 12), there);
    QCOMPARE(newest.lineStart(back.top.line + 1), back.caret);
}

QTEST_MAIN(TestPanePages)
#include "tst_panepages.moc"
