#include "client/changedblock.h"
#include "client/linecomparison.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The script as one text: each line behind its mark, line ends written as "$".
QString written(const QList<MarkedLine> &lines)
{
    QStringList out;
    for (const MarkedLine &line : lines) {
        const QChar mark = line.mark == MarkedLine::Mark::Added     ? u'+'
                           : line.mark == MarkedLine::Mark::Removed ? u'-'
                                                                    : u' ';
        // Latin-1 gives one character for each byte, so no byte is lost here. A CR stays as it is:
        // an added "a\r\n" reads "+a\r$".
        out << mark + QString::fromLatin1(line.line.toByteArray()).replace(u'\n', u'$');
    }
    return out.join(u'|');
}

// Both limits default to the comparison's own, so only the test of the bounds has to name them.
QList<MarkedLine> compared(const QByteArray &before, const QByteArray &after,
                           qint64 workLimit = LineComparison::DefaultWorkLimit,
                           int changeLimit = LineComparison::DefaultChangeLimit)
{
    return LineComparison::compare(AnswerLines(before), AnswerLines(after), workLimit, changeLimit);
}

// The later answer and the earlier one, each put back together from the script.
void checkBothAnswersAreInIt(const QList<MarkedLine> &lines, const QByteArray &before,
                             const QByteArray &after)
{
    QByteArray earlier;
    QByteArray later;
    for (const MarkedLine &line : lines) {
        // A line marked Same goes into both texts, a removed one only into the earlier and an
        // added one only into the later.
        if (line.mark != MarkedLine::Mark::Added)
            earlier += line.line.toByteArray();
        if (line.mark != MarkedLine::Mark::Removed)
            later += line.line.toByteArray();
    }
    QCOMPARE(earlier, before);
    QCOMPARE(later, after);
}

} // namespace

class TestLineComparison : public QObject
{
    Q_OBJECT

private slots:
    void shortestScript_data();
    void shortestScript();
    void manyLinesFewChanges();
    void boundedWorkGivesTheWholeMiddle_data();
    void boundedWorkGivesTheWholeMiddle();
    void changedBlockMarksEachLine();
    void colouredBlockShowsEachLineInItsStyle_data();
    void colouredBlockShowsEachLineInItsStyle();
};

void TestLineComparison::shortestScript_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("script");

    QTest::newRow("same") << QByteArray("a\nb\n") << QByteArray("a\nb\n") << " a$| b$";
    QTest::newRow("line-added-at-end") << QByteArray("a\n") << QByteArray("a\nb\n") << " a$|+b$";
    QTest::newRow("line-added-at-start") << QByteArray("b\n") << QByteArray("a\nb\n") << "+a$| b$";
    QTest::newRow("line-removed-in-middle")
        << QByteArray("a\nb\nc\n") << QByteArray("a\nc\n") << " a$|-b$| c$";
    QTest::newRow("line-changed") << QByteArray("Plan:\nnone\n") << QByteArray("Plan:\nlunch\n")
                                  << " Plan:$|-none$|+lunch$";
    // An empty answer has no lines at all, not one empty line, so the script holds additions only.
    // The second line shows no "$" because "b" has no line end.
    QTest::newRow("from-nothing") << QByteArray() << QByteArray("a\nb") << "+a$|+b";
    QTest::newRow("to-nothing") << QByteArray("a\nb") << QByteArray() << "-a$|-b";
    // The received bytes differ, so the line shows as changed even where the text looks alike.
    QTest::newRow("final-line-end-added")
        << QByteArray("a\nb") << QByteArray("a\nb\n") << " a$|-b|+b$";
    QTest::newRow("cr-lf-for-lf") << QByteArray("a\nb\n") << QByteArray("a\r\nb\n")
                                  << "-a$|+a\r$| b$";
    // Repeated lines: the script keeps as many of them as it can.
    QTest::newRow("repeated-lines")
        << QByteArray("x\ny\nx\ny\nx\n") << QByteArray("y\nx\ny\nx\n") << "-x$| y$| x$| y$| x$";
    // Within a change the removed line comes before the added one.
    QTest::newRow("two-changes-apart")
        << QByteArray("1\n2\n3\n4\n5\n6\n") << QByteArray("1\nB\n3\n4\nE\n6\n")
        << " 1$|-2$|+B$| 3$| 4$|-5$|+E$| 6$";
    // Other scripts are as short, such as one that keeps a and c instead of b and d: four changes
    // either way. The row pins which one the search gives.
    QTest::newRow("interleaved") << QByteArray("a\nb\nc\nd\n") << QByteArray("b\na\nd\nc\n")
                                 << "-a$| b$|-c$|+a$| d$|+c$";
}

void TestLineComparison::shortestScript()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, script);
    const QList<MarkedLine> lines = compared(before, after);
    QCOMPARE(written(lines), script);
    checkBothAnswersAreInIt(lines, before, after);
}

// A long plan with a few lines changed far apart, among many lines alike: the script names
// just those.
void TestLineComparison::manyLinesFewChanges()
{
    QByteArrayList lines;
    for (int i = 0; i < 50000; ++i)
        lines << "line " + QByteArray::number(i % 97) + "\n";
    const QByteArray before = lines.join();
    // Replacing a line costs a removal and an addition, the next two edits one change each: four
    // in all. The edits run in order, so 49000 counts in a list that is already one line shorter.
    lines[10] = "changed\n";
    lines.removeAt(25000);
    lines.insert(49000, "new\n");
    const QByteArray after = lines.join();
    const QList<MarkedLine> script = compared(before, after);
    checkBothAnswersAreInIt(script, before, after);
    QStringList changes;
    for (const MarkedLine &line : script) {
        if (line.mark != MarkedLine::Mark::Same)
            changes << (line.mark == MarkedLine::Mark::Added ? u"+"_s : u"-"_s)
                           + QString::fromLatin1(line.line.toByteArray().trimmed());
    }
    QCOMPARE(changes.size(), 4);
    QVERIFY(changes.contains(u"+changed"_s) && changes.contains(u"+new"_s));
}

// Past its bound the search gives the differing middle as removed and added whole; the lines
// both share at the start and the end stay the same.
void TestLineComparison::boundedWorkGivesTheWholeMiddle_data()
{
    QTest::addColumn<qint64>("workLimit");
    QTest::addColumn<int>("changeLimit");

    // Each row tightens one bound and leaves the other at its default, so each must stop the
    // search by itself. The full script has three changes, over the limit of 1 in the second row.
    QTest::newRow("work") << qint64(3) << LineComparison::DefaultChangeLimit;
    QTest::newRow("changes") << LineComparison::DefaultWorkLimit << 1;
}

void TestLineComparison::boundedWorkGivesTheWholeMiddle()
{
    QFETCH(qint64, workLimit);
    QFETCH(int, changeLimit);
    const QByteArray before("head\na\nb\nc\ntail\n");
    const QByteArray after("head\nb\nx\nc\ny\ntail\n");
    QCOMPARE(written(compared(before, after)), " head$|-a$| b$|+x$| c$|+y$| tail$");
    const QList<MarkedLine> lines = compared(before, after, workLimit, changeLimit);
    // b and c are in both answers, yet they show as removed and added again: a stopped search no
    // longer matches lines inside the middle.
    QCOMPARE(written(lines), " head$|-a$|-b$|-c$|+b$|+x$|+c$|+y$| tail$");
    checkBothAnswersAreInIt(lines, before, after);
}

void TestLineComparison::changedBlockMarksEachLine()
{
    const QByteArray before("Login: bob\r\nPlan:\r\nnone\r\n");
    const QByteArray after("Login: bob\r\nPlan:\r\nlunch \x1b[1mat\x1b[0m noon\r\nbye");
    const QDateTime at(QDate(2026, 12, 14), QTime(12, 5, 30));
    const ArrivedText block = changedBlock(u"bob@example.org"_s, at, compared(before, after));
    QCOMPARE(block.toString(),
             u"[bob@example.org changed at 12:05]\r\n Login: bob\r\n Plan:\r\n-none\r\n"
             "+lunch ^[[1mat^[[0m noon\r\n+bye"_s);
    QVERIFY(block.styleChanges().empty());
    // A name typed with a control character cannot break the line.
    QVERIFY(changedBlock(u"bob\n@host"_s, at, {}).toString().startsWith(u"[bob^J@host changed"_s));
}

// With colours shown, each line of the block looks as it does in its own answer: in the style
// the lines before it left, its sequences taken out. The marks, the line ends and the end of
// the block are in the pane's own style, so nothing runs on into the pane.
// clang-format off
void TestLineComparison::colouredBlockShowsEachLineInItsStyle_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("block"); // after the header and its CR LF
    QTest::addColumn<QString>("styles"); // "text:style" for each stretch in one style

    QTest::newRow("colour-of-a-changed-line")
        << QByteArray("Plan: \x1b[31mnone\x1b[0m\r\n")
        << QByteArray("Plan: \x1b[31mlunch\x1b[0m\r\n")
        << "-Plan: none\r\n+Plan: lunch"
        << "-Plan: :plain|none:CD0000|\r\n+Plan: :plain|lunch:CD0000";
    // A line starts in the style its own answer's earlier lines left, the unchanged ones too.
    QTest::newRow("style-carried-from-earlier-lines")
        << QByteArray("\x1b[1mhead\r\nold\r\n")
        << QByteArray("\x1b[1mhead\r\nnew\x1b[m\r\n")
        << " head\r\n-old\r\n+new"
        << " :plain|head:bold|\r\n-:plain|old:bold|\r\n+:plain|new:bold";
    // A line both answers share shows as the later answer has it.
    QTest::newRow("each-answer-its-own-style")
        << QByteArray("\x1b[32mgreen\r\nsame\r\n")
        << QByteArray("\x1b[34mblue\r\nsame\r\n")
        << "-green\r\n+blue\r\n same"
        << "-:plain|green:00CD00|\r\n+:plain|blue:0000EE|\r\n :plain|same:0000EE";
    QTest::newRow("other-escapes-stay-caret-notation")
        << QByteArray("a\r\n") << QByteArray("\x1b[2Jb\r\n")
        << "-a\r\n+^[[2Jb" << "-a\r\n+^[[2Jb:plain";
}
// clang-format on

void TestLineComparison::colouredBlockShowsEachLineInItsStyle()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, block);
    QFETCH(QString, styles);
    const AnswerLines earlier(before);
    const AnswerLines later(after);
    const LineStartStyles starts(earlier, later);
    const QString header = u"[bob@example.org changed at 12:05]\r\n"_s;
    const ArrivedText shown =
        changedBlock(u"bob@example.org"_s, QDateTime(QDate(2026, 12, 14), QTime(12, 5)),
                     LineComparison::compare(earlier, later), &starts);
    const QString text = shown.toString();
    QCOMPARE(text, header + block);
    // The stretches after the header, each written with its style.
    const auto styleName = [](const TextStyle &style) {
        if (style.isPlain())
            return u"plain"_s;
        if (style.bold && style.foreground == TextStyle::NoColour)
            return u"bold"_s;
        return QStringLiteral("%1").arg(style.foreground, 6, 16, QLatin1Char('0')).toUpper();
    };
    const StyleChanges &changes = shown.styleChanges();
    for (size_t i = 0; i < changes.size(); ++i) {
        QVERIFY(changes[i].offset < text.size());
        QVERIFY(i == 0 || changes[i].offset > changes[i - 1].offset);
    }
    QStringList stretches;
    qsizetype from = header.size();
    TextStyle style;
    const auto stretch = [&](qsizetype to, const TextStyle &next) {
        if (to > from)
            stretches << text.mid(from, to - from) + u':' + styleName(style);
        from = qMax(from, to);
        style = next;
    };
    for (const StyleChange &change : changes)
        stretch(change.offset, change.style);
    stretch(text.size(), TextStyle());
    QCOMPARE(stretches.join(u'|'), styles);
}

QTEST_GUILESS_MAIN(TestLineComparison)
#include "tst_linecomparison.moc"
