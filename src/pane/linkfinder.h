#pragma once

#include <QChar>
#include <QStringView>

#include <vector>

class PaneText;

// A link in what the pane shows: a URL with one of the schemes the pane knows (http, https,
// finger, gopher, gemini, mailto), or a bare user@host or @host that the context menu offers
// to finger. Positions are those of the text searched.
struct FoundLink
{
    enum class Kind { Web, Finger, Address };
    Kind kind = Kind::Web;
    qsizetype start = -1;
    qsizetype length = 0;

    bool isValid() const { return length > 0; }
    qsizetype end() const { return start + length; }
    bool contains(qsizetype position) const { return position >= start && position < end(); }
    bool operator==(const FoundLink &other) const
    {
        return kind == other.kind && start == other.start && length == other.length;
    }
};

// Finds links as a reader sees them. A link is a run of characters that may stand in a URL; it
// begins where the run does (or after one opening bracket or quote) and ends at the end of the
// run, less the punctuation that closes the sentence around it and any closing bracket it does
// not open itself. So the target is exactly the text shown: a run ends at whitespace, at every
// control, at the end of the line, at a caret-notation control ("^[", "M-^[") and at a direction
// control shown as "<U+202E>", and a link is never longer than LongestLink.
//
// Since a link begins where its run does, whether a character belongs to one depends only on the
// text within LongestLink of it: the pane looks at a bounded window around a place, never at a
// whole line, however long the line.
namespace LinkFinder {

constexpr qsizetype LongestLink = 2048;

// The links in a piece of one display line. before is the character in front of the piece (a
// null QChar at the start of the line); endsLine tells whether the line ends where the piece
// does, since a run that goes on past the piece cannot be judged.
std::vector<FoundLink> findLinks(QStringView piece, QChar before = QChar(), bool endsLine = true);

// The link or address in the pane's text that holds the character at position, if any; the line
// around it is read only within a bounded window.
FoundLink linkAt(const PaneText &text, qsizetype position);
// The first link or address that shares a character with the range, if any, looking at the
// range's first line only.
FoundLink linkIn(const PaneText &text, qsizetype start, qsizetype length);

// How a menu item or a message names text from the server: in caret notation, elided in the
// middle past the given number of characters, with "&" doubled so it is no access key.
QString menuText(const QString &text, qsizetype longest = 60);

} // namespace LinkFinder
