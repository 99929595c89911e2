/*
 * Checks which stretches of a text LinkFinder takes for links, and where each begins and ends. The
 * table tests hand strings to findLinks and turn the result into "kind text" strings through
 * described, so kind, range and order are compared at once. Other tests fill a PaneText and ask
 * linkAt and linkIn about positions in it: across line ends, after old text was dropped and in a
 * very long line. A last table covers menuText, which readies a link's text for a menu.
 */
#include "pane/linkfinder.h"
#include "pane/panetext.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// A value outside the three cases gives an empty name, so its entry would start with a space and
// fail the comparison.
QString kindName(FoundLink::Kind kind)
{
    switch (kind) {
    case FoundLink::Kind::Web:
        return QStringLiteral("web");
    case FoundLink::Kind::Finger:
        return QStringLiteral("finger");
    case FoundLink::Kind::Address:
        return QStringLiteral("address");
    }
    return {};
}

// Each link as "kind text", so that a table row reads as what the user sees.
QStringList described(QStringView text, const std::vector<FoundLink> &links)
{
    QStringList out;
    // sliced needs start and length to lie inside the text, so this has to be the same text the
    // links were found in.
    for (const FoundLink &link : links)
        out << kindName(link.kind) + u' ' + text.sliced(link.start, link.length).toString();
    return out;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for its namesake and is not run as a test itself.
class TestLinkFinder : public QObject
{
    Q_OBJECT

private slots:
    void findsLinksInALine_data();
    void findsLinksInALine();
    void piecesOfALongerLine_data();
    void piecesOfALongerLine();
    void paneLinksStopAtLineEnds();
    void paneLinksInLinesCutByTheBound();
    void linkInALineOfManyMegabytes();
    void menuTextIsSafe_data();
    void menuTextIsSafe();
};

// An empty list in a row means that the line must give no link.
void TestLinkFinder::findsLinksInALine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("links");

    const auto row = [](const char *name, const QString &line, const QStringList &links) {
        QTest::newRow(name) << line << links;
    };
    // The schemes.
    row("http", u"see http://example.org/a for more"_qs, {u"web http://example.org/a"_qs});
    row("https upper case", u"HTTPS://Example.org/X"_qs, {u"web HTTPS://Example.org/X"_qs});
    row("gopher and gemini", u"gopher://a.org/1 gemini://b.org/"_qs,
        {u"web gopher://a.org/1"_qs, u"web gemini://b.org/"_qs});
    row("mailto", u"write to mailto:bob@example.org."_qs, {u"web mailto:bob@example.org"_qs});
    row("finger url", u"finger://example.org/bob"_qs, {u"finger finger://example.org/bob"_qs});
    row("finger short form", u"finger:bob@example.org"_qs, {u"finger finger:bob@example.org"_qs});
    row("unknown scheme", u"ftp://example.org/ file://x/etc/passwd"_qs, {});
    // A scheme needs something after it, and https needs both slashes: "https:/x" has one.
    row("scheme alone", u"http:// https:/x mailto: finger:"_qs, {});
    // A letter or "=" right before the scheme rules the link out, while the brackets and quotes in
    // the rows below do not.
    row("inside a word", u"xhttp://a.org url=http://b.org/"_qs, {});
    row("non-ASCII path", u"http://例え.jp/パス"_qs, {u"web http://例え.jp/パス"_qs});

    // What closes the sentence around a link is no part of it.
    row("trailing punctuation", u"(see http://a.org/x.) or http://b.org/?, 'http://c.org/'"_qs,
        {u"web http://a.org/x"_qs, u"web http://b.org/"_qs, u"web http://c.org/"_qs});
    row("quoted", u"\"http://a.org/\""_qs, {u"web http://a.org/"_qs});
    row("angle brackets", u"<http://a.org/b>"_qs, {u"web http://a.org/b"_qs});
    // The run ends in "))". The first closes the "(" inside the link and stays; the second has no
    // partner there and goes.
    row("own parentheses kept", u"(http://a.org/wiki/X_(y))"_qs,
        {u"web http://a.org/wiki/X_(y)"_qs});
    row("parenthesis around", u"(http://a.org/x)"_qs, {u"web http://a.org/x"_qs});
    // The same balance holds for square brackets: "[::1]" is paired inside the link, the last "]"
    // is not.
    row("IPv6 in brackets", u"[http://[::1]:8080/]"_qs, {u"web http://[::1]:8080/"_qs});

    // Controls and direction controls, as the pane shows them, end a link.
    row("caret control", u"http://a.org/x^[[31mred"_qs, {u"web http://a.org/x"_qs});
    // "M-^[" is the shown form of one character, 0x9B, so the link has to end before the "M",
    // although "M" and "-" could stand in a link.
    row("C1 control", u"http://a.org/xM-^[y"_qs, {u"web http://a.org/x"_qs});
    row("DEL", u"http://a.org/^?"_qs, {u"web http://a.org/"_qs});
    row("after a control", u"^[http://a.org/"_qs, {u"web http://a.org/"_qs});
    // A caret ends the link even where the pair, as here with a small x, names no control.
    row("caret in text is no control", u"http://a.org/^x"_qs, {u"web http://a.org/"_qs});
    row("direction control", u"http://a.org/<U+202E>gro.live"_qs, {u"web http://a.org/"_qs});
    row("tab", u"http://a.org/\tb"_qs, {u"web http://a.org/"_qs});
    row("no-break space", u"http://a.org/\u00a0b"_qs, {u"web http://a.org/"_qs});
    row("zero-width space", u"http://a.org/\u200bb"_qs, {u"web http://a.org/"_qs});
    // Characters that end a run where they start one: the search steps over them.
    row("unprintable beyond the first plane",
        QString::fromUcs4(U"\U000ABAEB\U000ABAEB http://a.org/ \U000ABAEB"),
        {u"web http://a.org/"_qs});
    // The first high and low surrogate join into a pair, which leaves one low surrogate alone
    // before the link and one high surrogate at the very end, with no unit after it to read.
    row("lone surrogates", QString(u'\xd800') + u"\xdc00\xdc00 http://a.org/ "_qs + QChar(0xd800),
        {u"web http://a.org/"_qs});

    // Bare addresses.
    row("user at host", u"Login bob@example.org here"_qs, {u"address bob@example.org"_qs});
    row("at host", u"try @example.org."_qs, {u"address @example.org"_qs});
    row("in angle brackets", u"<bob@mail.example.org>"_qs, {u"address bob@mail.example.org"_qs});
    // A host in brackets needs no dot, unlike the plain host names in the next row.
    row("bracketed address", u"bob@[::1]"_qs, {u"address bob@[::1]"_qs});
    row("host without a dot", u"bob@localhost @handle"_qs, {});
    row("not an address", u"a@b@c.org x@-y.org"_qs, {});

    // The length bound.
    const QString longest = u"http://a.org/"_qs + QString(LinkFinder::LongestLink - 13, u'x');
    row("longest link", longest + u'.', {u"web "_qs + longest});
    // A link past the bound is left out altogether, not cut to fit.
    row("one character longer", longest + u'y', {});
}

void TestLinkFinder::findsLinksInALine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, links);
    QCOMPARE(described(line, LinkFinder::findLinks(line)), links);
}

// The column before holds the character that precedes the piece in its line, and endsLine tells
// whether the line stops where the piece does.
void TestLinkFinder::piecesOfALongerLine_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QChar>("before");
    QTest::addColumn<bool>("endsLine");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("starts inside a run") << u"ttp://b.org/ http://c.org/"_qs << QChar(u'h') << true
                                         << QStringList {u"web http://c.org/"_qs};
    QTest::newRow("starts after a space")
        << u"http://b.org/"_qs << QChar(u' ') << true << QStringList {u"web http://b.org/"_qs};
    // The caret before and the "[" in the piece make up one shown control, so the link may start
    // right after them.
    QTest::newRow("starts after a caret")
        << u"[http://b.org/"_qs << QChar(u'^') << true << QStringList {u"web http://b.org/"_qs};
    // The second link touches the end of the piece while the line goes on, so its true end is
    // unknown and it is held back. The first ends at a space and is certain.
    QTest::newRow("run goes on past the piece") << u"http://a.org/ http://b.org/x"_qs << QChar()
                                                << false << QStringList {u"web http://a.org/"_qs};
}

void TestLinkFinder::piecesOfALongerLine()
{
    QFETCH(QString, piece);
    QFETCH(QChar, before);
    QFETCH(bool, endsLine);
    QFETCH(QStringList, links);
    QCOMPARE(described(piece, LinkFinder::findLinks(piece, before, endsLine)), links);
}

void TestLinkFinder::paneLinksStopAtLineEnds()
{
    PaneText text;
    text.appendLine(u"first http://a.org/x");
    // The text now has a CR LF, a lone CR, a lone LF and a last line without an end; a link must
    // stop at each of them.
    text.append(u"http://b.org/y\rmore\nbob@example.org");
    const qsizetype first = text.text().indexOf(u"http://a");
    // linkAt takes a position anywhere in the link, here its fourth character, and gives the whole
    // range.
    const FoundLink a = LinkFinder::linkAt(text, first + 3);
    QCOMPARE(text.substring(a.start, a.length), u"http://a.org/x"_qs);
    QVERIFY(!LinkFinder::linkAt(text, first + a.length).isValid()); // the CR
    const qsizetype second = text.text().indexOf(u"http://b");
    const FoundLink b = LinkFinder::linkAt(text, second);
    QCOMPARE(text.substring(b.start, b.length), u"http://b.org/y"_qs);
    QVERIFY(!LinkFinder::linkAt(text, second + b.length + 1).isValid()); // "more"
    const FoundLink address = LinkFinder::linkAt(text, text.length() - 1);
    QCOMPARE(address.kind, FoundLink::Kind::Address);
    QCOMPARE(text.substring(address.start, address.length), u"bob@example.org"_qs);
    // A selection that holds a link, or starts inside one.
    const FoundLink selected = LinkFinder::linkIn(text, first - 6, 12);
    QCOMPARE(selected, a);
    QVERIFY(!LinkFinder::linkIn(text, 0, 5).isValid());
}

// The oldest text goes a chunk at a time; a line longer than what follows it is cut in its
// middle, and the tail of a link left there is no link.
void TestLinkFinder::paneLinksInLinesCutByTheBound()
{
    PaneText text;
    text.setMemoryLimit(2 * PaneText::ChunkSize);
    // One line whose link "https://a.org/bbb..." begins two characters before the second chunk.
    text.append(QString(PaneText::ChunkSize - 3, u'a'));
    text.append(u" https://a.org/");
    text.append(QString(PaneText::ChunkSize, u'b'));
    // A line that lost just its beginning counts as dropped too.
    QCOMPARE(text.droppedLines(), 1);
    // The text kept starts with the notice, then the rest of the cut line.
    const qsizetype cutStart = text.lineStart(1);
    QCOMPARE(text.substring(cutStart, 10), u"tps://a.or"_qs);
    QVERIFY(!LinkFinder::linkAt(text, cutStart).isValid());
    QVERIFY(!LinkFinder::linkAt(text, cutStart + 100).isValid());
    text.append(u" http://c.org/");
    // The new link stands on the cut line, but the space starts a fresh run, so it is found
    // although the line has no end yet.
    const FoundLink c = LinkFinder::linkAt(text, text.length() - 3);
    QCOMPARE(text.substring(c.start, c.length), u"http://c.org/"_qs);
    // The notice line holds no link.
    QVERIFY(LinkFinder::findLinks(text.substring(0, text.lineLength(0))).empty());
}

void TestLinkFinder::linkInALineOfManyMegabytes()
{
    PaneText text;
    // 32 Mi characters on either side make a line of over 64 Mi, so a lookup that walked the whole
    // line would be slow.
    const QString filler(32 * 1024 * 1024, u'z');
    text.append(filler);
    text.append(u" gemini://g.org/ ");
    text.append(filler);
    QElapsedTimer timer;
    // Started after the text is built, so the limit of 50 ms covers the two lookups and the
    // comparison, not the appending.
    timer.start();
    // The space is at filler.size(), so this is the third character of the link.
    const FoundLink link = LinkFinder::linkAt(text, filler.size() + 3);
    QVERIFY(!LinkFinder::linkAt(text, filler.size() / 2).isValid());
    QCOMPARE(text.substring(link.start, link.length), u"gemini://g.org/"_qs);
    QVERIFY2(timer.elapsed() < 50, qPrintable(QString::number(timer.elapsed())));
}

void TestLinkFinder::menuTextIsSafe_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Qt reads a single "&" in a menu text as the mark of a mnemonic; doubled, it shows as itself.
    QTest::newRow("ampersand") << u"http://a.org/?x=1&y=2"_qs << u"http://a.org/?x=1&&y=2"_qs;
    QTest::newRow("control") << u"bob\x1b@a.org"_qs << u"bob^[@a.org"_qs;
    // 29 characters, the ellipsis and 30 more make 60, with both ends of the text kept.
    QTest::newRow("elided") << QString(100, u'a')
                            << QString(29, u'a') + QChar(0x2026) + QString(30, u'a');
}

void TestLinkFinder::menuTextIsSafe()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(LinkFinder::menuText(text), shown);
}

// Nothing here needs a widget, so a core application will do. The moc include has to follow
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestLinkFinder)
#include "tst_linkfinder.moc"
