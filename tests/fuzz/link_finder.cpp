// The links the pane finds in what it shows, which comes from any server: each lies within the
// piece searched, is no longer than the longest link, holds no whitespace, control, line end,
// caret-notation control or shown direction control, and the links come in order without
// overlapping; the text a menu shows for one is free of controls and lone "&".

#include "fuzzinput.h"

#include "pane/linkfinder.h"

namespace {

bool breaksALink(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isSpace() || c.category() == QChar::Other_Control || c == u'<')
        return true;
    // "^[" and the like: a control in caret notation.
    if (c == u'^' && i + 1 < text.size()) {
        const char16_t next = text[i + 1].unicode();
        return (next >= u'@' && next <= u'_') || next == u'?';
    }
    return false;
}

void checkMenuText(const QString &shown)
{
    for (qsizetype i = 0; i < shown.size(); ++i) {
        FUZZ_CHECK(shown[i].category() != QChar::Other_Control, describe(shown));
        if (shown[i] == u'&') {
            FUZZ_CHECK(i + 1 < shown.size() && shown[i + 1] == u'&', describe(shown));
            ++i;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startFuzzApplication();

    FuzzInput input(data, size);
    const unsigned choice = input.takeChoice();
    const bool endsLine = choice & 1;
    const QChar before = (choice & 2) ? QChar(u'a') : QChar();
    // Now and then a long run of URL characters, to reach the longest link.
    QString piece = QString::fromUtf8(input.takeRest());
    if (choice > 0xF0)
        piece.insert(qMin<qsizetype>(12, piece.size()),
                     QString(qsizetype(choice - 0xF0) * 300, u'x'));

    const std::vector<FoundLink> links = LinkFinder::findLinks(piece, before, endsLine);
    qsizetype previousEnd = 0;
    for (const FoundLink &link : links) {
        const QString where = describe(piece.left(300)) + " link at " + QString::number(link.start)
                              + "+" + QString::number(link.length);
        FUZZ_CHECK(link.isValid() && link.start >= previousEnd && link.end() <= piece.size(),
                   where);
        FUZZ_CHECK(link.length <= LinkFinder::LongestLink, where);
        const QStringView text = QStringView(piece).mid(link.start, link.length);
        for (qsizetype i = 0; i < text.size(); ++i)
            FUZZ_CHECK(!breaksALink(text, i), where);
        checkMenuText(LinkFinder::menuText(text.toString()));
        previousEnd = link.end();
    }
    checkMenuText(LinkFinder::menuText(piece, 1 + qsizetype(choice % 80)));
    return 0;
}
