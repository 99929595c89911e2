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
    void wrappedRows_data();
    void wrappedRows();
    void pages_data();
    void pages();
};

// clang-format off
void tst_PrintLayout::pageLabel_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("label");
    QTest::newRow("host-and-user") << "example.org" << "ann" << "example.org : User : ann";
    QTest::newRow("host-only") << "example.org" << "" << "example.org";
    QTest::newRow("neither") << "" << "" << "";
    QTest::newRow("user-only") << "" << "ann" << " : User : ann";
}
// clang-format on

void tst_PrintLayout::pageLabel()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, label);
    QCOMPARE(PrintLayout::pageLabel(host, user), label);
}

// clang-format off
void tst_PrintLayout::shortenedLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    const QString ninety = QString(80, u'a') + QString(10, u'b');
    QTest::newRow("empty") << "" << "";
    QTest::newRow("90-whole") << ninety << ninety;
    QTest::newRow("91-cut") << ninety + u'c' << QString(80, u'a') + "bbbbb....";
    QTest::newRow("200-cut") << QString(200, u'x') << QString(85, u'x') + "....";
    // The 85th code unit starts a pair: the whole pair goes rather than half of it.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("pair-at-cut") << QString(84, u'x') + pair + QString(10, u'y')
                               << QString(84, u'x') + "....";
}
// clang-format on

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
    QTest::newRow("no-label") << "" << 1 << "Finger Wumble v1.0 -:- Page 1";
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
    QTest::newRow("just-short") << "0123456789" << 1000.0 << 178.0 << 1;
    QTest::newRow("at-bound") << "0123456789" << 1000.0 << 180.0 << 0;
    QTest::newRow("beyond-bound") << QString(100, u'x') << 1000.0 << 50.0 << 0;
    QTest::newRow("half-blank-short") << "0123456789" << 1005.0 << 50.0 << 66;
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
    QTest::newRow("crlf-lines") << "A\r\nB\r\n" << QStringList {"A", "B"} << "";
    QTest::newRow("last-without-end") << "A\r\nB" << QStringList {"A"} << "B";
    QTest::newRow("no-line-end") << "just one answer" << QStringList {} << "just one answer";
    QTest::newRow("empty") << "" << QStringList {} << "";
    QTest::newRow("lone-cr-at-end") << "A\r\nB\r" << QStringList {"A", "B"} << "";
    // As the pane shows them: an LF alone and a CR alone end a line too, and the character
    // after a lone CR starts the next line.
    QTest::newRow("lone-cr-keeps-its-follower")
        << "cr one\rcr two" << QStringList {"cr one"} << "cr two";
    QTest::newRow("lf-ends-aline") << "one\ntwo\r\nthree" << QStringList {"one", "two"} << "three";
    QTest::newRow("empty-lines") << "\r\n\r\n" << QStringList {"", ""} << "";
    QTest::newRow("cr-cr") << "A\r\rB\r\n" << QStringList {"A", "", "B"} << "";
    QTest::newRow("lf-cr") << "A\n\rB" << QStringList {"A", ""} << "B";
    QTest::newRow("lf-lf") << "A\n\nB\n" << QStringList {"A", "", "B"} << "";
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

void tst_PrintLayout::wrappedRows_data()
{
    // Every character 10 wide, a row 100 wide: ten characters to a row.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("rows");
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // two code units, 20 wide
    const QString marked = QStringLiteral("e\u0301");           // e and a combining accent
    QTest::newRow("empty") << "" << QStringList {""};
    QTest::newRow("fits") << "0123456789" << QStringList {"0123456789"};
    QTest::newRow("no-blanks") << "0123456789abcdefghijKLMNO"
                               << QStringList {"0123456789", "abcdefghij", "KLMNO"};
    QTest::newRow("words") << "one two three four five"
                           << QStringList {"one two ", "three ", "four five"};
    QTest::newRow("blank-at-the-cut") << "012345678 abcdef" << QStringList {"012345678 ", "abcdef"};
    QTest::newRow("leading-blank-is-no-break")
        << " 0123456789abc" << QStringList {" 012345678", "9abc"};
    QTest::newRow("pair-at-the-cut")
        << "012345678" + pair + "x" << QStringList {"012345678", pair + "x"};
    QTest::newRow("mark-at-the-cut")
        << "012345678" + marked + "x" << QStringList {"012345678", marked + "x"};
}

void tst_PrintLayout::wrappedRows()
{
    QFETCH(QString, line);
    QFETCH(QStringList, rows);
    const auto textWidth = [](const QString &text) { return 10.0 * text.size(); };
    const QStringList wrapped = PrintLayout::wrappedRows(line, textWidth, 100);
    QCOMPARE(wrapped, rows);
    QCOMPARE(wrapped.join(QString()), line); // nothing lost, nothing added
    for (const QString &row : wrapped)
        QVERIFY(textWidth(row) <= 100 || row.size() == 1);
}

void tst_PrintLayout::pages_data()
{
    QTest::addColumn<int>("loopRows");
    QTest::addColumn<int>("finalRows");
    QTest::addColumn<int>("paperRows"); // how many body rows the paper holds
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("1") << 1 << 0 << 80 << QList<int> {1};
    QTest::newRow("68") << 68 << 0 << 80 << QList<int> {68};
    QTest::newRow("69") << 69 << 0 << 80 << QList<int> {68, 1};
    QTest::newRow("137") << 137 << 0 << 80 << QList<int> {68, 69};
    QTest::newRow("138") << 138 << 0 << 80 << QList<int> {68, 69, 1};
    QTest::newRow("206") << 206 << 0 << 80 << QList<int> {68, 69, 69};
    // The final line comes on top of the count where the paper has room for it.
    QTest::newRow("68-plus-final") << 68 << 1 << 80 << QList<int> {69};
    QTest::newRow("137-plus-final") << 137 << 1 << 80 << QList<int> {68, 70};
    // Paper that holds fewer rows: a page ends when it is full.
    QTest::newRow("short-paper") << 150 << 0 << 60 << QList<int> {60, 60, 30};
    QTest::newRow("short-paper-final") << 60 << 2 << 60 << QList<int> {60, 2};
    QTest::newRow("paper-of-69") << 140 << 1 << 69 << QList<int> {68, 69, 4};
    // Paper too small for any row still takes one a page rather than none.
    QTest::newRow("no-room") << 3 << 0 << 0 << QList<int> {1, 1, 1};
}

void tst_PrintLayout::pages()
{
    QFETCH(int, loopRows);
    QFETCH(int, finalRows);
    QFETCH(int, paperRows);
    QFETCH(QList<int>, perPage);
    Pager pager;
    QList<int> counted {0};
    for (int i = 0; i < loopRows + finalRows; ++i) {
        const bool fits = counted.last() < paperRows;
        const bool opens =
            i < loopRows ? pager.nextRowOpensPage(fits) : pager.finalRowOpensPage(fits);
        if (opens)
            counted << 0;
        ++counted.last();
    }
    QCOMPARE(counted, perPage);
}

QTEST_APPLESS_MAIN(tst_PrintLayout)
#include "tst_printlayout.moc"
