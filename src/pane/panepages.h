#pragma once

#include "panelayout.h"
#include "paneselectiondata.h"
#include "panetext.h"

#include <QVariant>

#include <memory>
#include <vector>

// The texts the output pane has held in this session, for Back and Forward: the newest, which
// everything that arrives goes to whichever page is shown, and the ones it held before each query
// cleared it, each with the place it was read at. A text is kept by moving its memory, never by
// copying it, and a kept text never changes.
//
// What is kept is bounded: at most MostKept pages besides the newest, and all of them with the
// newest within the memory the newest may take. Past either bound the oldest go first, but never
// the page shown; a text that goes first lets the desktop's primary selection copy out of it.
class PanePages
{
public:
    static constexpr int MostKept = 20;

    // Where a page was read: its caret and selection, and the view's place.
    struct Place
    {
        qsizetype anchor = 0;
        qsizetype caret = 0;
        bool atRowEnd = false;
        PaneLayout::Place top;
        int xOffset = 0;
    };
    PanePages(PaneText &newestText, OfferedSelection &selection)
        : newest(newestText), primarySelection(selection)
    {}

    // Pages are numbered from the oldest kept, 0, to the newest, count() - 1.
    int count() const { return int(keptPages.size()) + 1; }
    int shown() const { return shownKept < 0 ? count() - 1 : shownKept; }
    bool showsNewest() const { return shownKept < 0; }
    const PaneText &text(int page) const;
    const PaneText &shownText() const { return text(shown()); }
    qint64 keptBytes() const;
    // What a page is about, as its keeper says: the query that filled it.
    QVariant data(int page) const;
    void setNewestData(const QVariant &data) { newestData = data; }
    // The newest text changed since an older page was shown.
    bool newestGrewWhileAway() const;

    // Shows another page, the one shown left at the place given; gives the place of the one now
    // shown. The newest's comes back mapped over what it lost from its front meanwhile.
    Place show(int page, const Place &leaving);
    // What a query does before it clears the pane: the newest is kept, unless it is empty, and
    // left empty for the query, with its data. While an older page is shown that page stays kept
    // where it was left, and the pages after it go, what the newest held among them. The newest
    // is shown afterwards. Gives how many of the oldest went to keep within the bounds.
    int keepNewest(const Place &leaving, const QVariant &data);
    // Drops the oldest pages, never the one shown, until what is kept is within its bounds;
    // gives how many went.
    int keepWithinBounds();

private:
    struct Kept
    {
        std::unique_ptr<PaneText> text;
        Place place;
        QVariant data;
    };

    void drop(size_t page);

    PaneText &newest;
    OfferedSelection &primarySelection;
    std::vector<Kept> keptPages; // oldest first
    int shownKept = -1;          // among the kept; -1 while the newest is shown
    Place newestPlace;
    QVariant newestData;
    PaneText::Origin newestOrigin; // the newest's as it was left
    qsizetype newestLength = 0;
};
