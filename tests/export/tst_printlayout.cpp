#include "export/printlayout.h"

#include <QtTest>

using namespace PrintLayout;

class tst_PrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void pageLabel_data();
    void pageLabel();
    void shortenedLabel_data();
    void shortenedLabel();
    void headerText_data();
    void headerText();
    void rightAligned_data();
    void rightAligned();
    void rightAlignedStopsWhenBlanksHaveNoWidth();
    void rightAlignedMatchesBlankByBlank();
    void bodyLines_data();
    void bodyLines();
    void pages_data();
    void pages();
};

void tst_PrintLayout::pageLabel_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("label");
    QTest::newRow("hostAndUser") << "example.org" << "ann" << "example.org : User : ann";
    QTest::newRow("hostOnly") << "example.org" << "" << "example.org";
    QTest::newRow("neither") << "" << "" << "";
    QTest::newRow("userOnly") << "" << "ann" << " : User : ann";
}

void tst_PrintLayout::pageLabel()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, label);
    QCOMPARE(PrintLayout::pageLabel(host, user), label);
}

void tst_PrintLayout::shortenedLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    const QString ninety = QString(80, u'a') + QString(10, u'b');
    QTest::newRow("empty") << "" << "";
    QTest::newRow("90Whole") << ninety << ninety;
    QTest::newRow("91Cut") << ninety + u'c' << QString(80, u'a') + "bbbbb....";
    QTest::newRow("200Cut") << QString(200, u'x') << QString(85, u'x') + "....";
    // The 85th code unit starts a pair: the whole pair goes rather than half of it.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("pairAtCut") << QString(84, u'x') + pair + QString(10, u'y')
                               << QString(84, u'x') + "....";
}

void tst_PrintLayout::shortenedLabel()
{
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QCOMPARE(PrintLayout::shortenedLabel(label), shown);
    // Shortening is stable: later pages start from the shortened label and show the same.
    QCOMPARE(PrintLayout::shortenedLabel(shown), shown);
}

void tst_PrintLayout::headerText_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("header");
    QTest::newRow("noLabel") << "" << 1 << "Finger Wumble v1.0 -:- Page 1";
    QTest::newRow("label") << "h : User : u" << 12
                           << "h : User : u -:- Finger Wumble v1.0 -:- Page 12";
}

void tst_PrintLayout::headerText()
{
    QFETCH(QString, label);
    QFETCH(int, page);
    QFETCH(QString, header);
    QCOMPARE(PrintLayout::headerText(label, page), header);
}

void tst_PrintLayout::rightAligned_data()
{
    // Every character 10 wide: the bound is width - 4 * margin, reached by width + margin.
    QTest::addColumn<QString>("header");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("margin");
    QTest::addColumn<int>("blanks");
    QTest::newRow("short") << "0123456789" << 1000.0 << 50.0 << 65;
    QTest::newRow("justShort") << "0123456789" << 1000.0 << 178.0 << 1;
    QTest::newRow("atBound") << "0123456789" << 1000.0 << 180.0 << 0;
    QTest::newRow("beyondBound") << QString(100, u'x') << 1000.0 << 50.0 << 0;
    QTest::newRow("halfBlankShort") << "0123456789" << 1005.0 << 50.0 << 66;
}

void tst_PrintLayout::rightAligned()
{
    QFETCH(QString, header);
    QFETCH(double, width);
    QFETCH(double, margin);
    QFETCH(int, blanks);
    const auto textWidth = [](const QString &text) { return 10.0 * text.size(); };
    const QString aligned = PrintLayout::rightAligned(header, textWidth, width, margin);
    QCOMPARE(aligned, QString(blanks, u' ') + header);
    // It reaches the bound, and one blank fewer would not.
    QVERIFY(textWidth(aligned) + margin >= width - 4 * margin);
    if (blanks > 0)
        QVERIFY(textWidth(aligned.mid(1)) + margin < width - 4 * margin);
}

void tst_PrintLayout::rightAlignedStopsWhenBlanksHaveNoWidth()
{
    const auto textWidth = [](const QString &text) { return 10.0 * text.trimmed().size(); };
    QCOMPARE(PrintLayout::rightAligned("abc", textWidth, 1000, 50), QString(" abc"));
}

void tst_PrintLayout::rightAlignedMatchesBlankByBlank()
{
    // Widths that do not simply add up (a blank before a letter is narrower, as with kerning)
    // must still stop at the first text that reaches the bound.
    const auto textWidth = [](const QString &text) {
        const qsizetype blanks = text.size() - text.trimmed().size();
        return 9.5 * blanks + 11.0 * text.trimmed().size() - (blanks > 0 ? 3.0 : 0.0);
    };
    for (double width = 500; width < 1500; width += 37) {
        for (double margin : {0.0, 20.0, 55.5}) {
            const QString header = "Finger Wumble v1.0 -:- Page 1";
            QString expected = header;
            while (textWidth(expected) + margin < width - 4 * margin)
                expected.prepend(u' ');
            QCOMPARE(PrintLayout::rightAligned(header, textWidth, width, margin), expected);
        }
    }
}

void tst_PrintLayout::bodyLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("finalLine");
    QTest::newRow("crlfLines") << "A\r\nB\r\n" << QStringList{"A", "B"} << "";
    QTest::newRow("lastWithoutEnd") << "A\r\nB" << QStringList{"A"} << "B";
    QTest::newRow("noCr") << "just one answer\n" << QStringList{} << "just one answer\n";
    QTest::newRow("empty") << "" << QStringList{} << "";
    QTest::newRow("loneCrAtEnd") << "A\r\nB\r" << QStringList{"A", "B"} << "";
    QTest::newRow("crDropsItsFollower") << "A\rXB\r\n" << QStringList{"A", "B"} << "";
    QTest::newRow("lfStaysInLine") << "one\ntwo\r\nthree" << QStringList{"one\ntwo"} << "three";
    QTest::newRow("emptyLines") << "\r\n\r\n" << QStringList{"", ""} << "";
    QTest::newRow("crCr") << "A\r\rB\r\n" << QStringList{"A", "B"} << "";
}

void tst_PrintLayout::bodyLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, finalLine);
    BodyLines body(text);
    QStringList taken;
    while (body.hasEndedLine())
        taken << body.takeEndedLine();
    QCOMPARE(taken, lines);
    QCOMPARE(body.finalLine(), finalLine);
}

void tst_PrintLayout::pages_data()
{
    QTest::addColumn<int>("loopLines");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("1") << 1 << QList<int>{1};
    QTest::newRow("68") << 68 << QList<int>{68};
    QTest::newRow("69") << 69 << QList<int>{68, 1};
    QTest::newRow("137") << 137 << QList<int>{68, 69};
    QTest::newRow("138") << 138 << QList<int>{68, 69, 1};
    QTest::newRow("206") << 206 << QList<int>{68, 69, 69};
}

void tst_PrintLayout::pages()
{
    QFETCH(int, loopLines);
    QFETCH(QList<int>, perPage);
    Pager pager;
    QList<int> counted{0};
    for (int i = 0; i < loopLines; ++i) {
        if (pager.nextLineOpensPage())
            counted << 0;
        ++counted.last();
    }
    QCOMPARE(counted, perPage);
}

QTEST_APPLESS_MAIN(tst_PrintLayout)
#include "tst_printlayout.moc"
