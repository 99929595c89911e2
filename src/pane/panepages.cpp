/*
 * Keeps the newest text apart from a vector of older ones, with shownKept selecting which is read.
 * Leaving a page through show or keepNewest stores its place first. Leaving the newest also
 * records its origin and length, from which later growth is noticed and its place is mapped on
 * return.
 */
#include "panepages.h"

const PaneText &PanePages::text(int page) const
{
    return page >= 0 && page < int(keptPages.size()) ? *keptPages[size_t(page)].text : newest;
}

qint64 PanePages::keptBytes() const
{
    qint64 bytes = 0;
    for (const Kept &kept : keptPages)
        bytes += kept.text->memoryBytes();
    return bytes;
}

QVariant PanePages::data(int page) const
{
    return page >= 0 && page < int(keptPages.size()) ? keptPages[size_t(page)].data : newestData;
}

bool PanePages::newestGrewWhileAway() const
{
    return !showsNewest() && (newest.origin() != newestOrigin || newest.length() != newestLength);
}

PanePages::Place PanePages::show(int page, const Place &leaving)
{
    if (page == shown() || page < 0 || page >= count())
        return leaving;
    if (showsNewest()) {
        newestPlace = leaving;
        newestOrigin = newest.origin();
        newestLength = newest.length();
    } else {
        keptPages[size_t(shownKept)].place = leaving;
    }
    if (page == count() - 1) {
        shownKept = -1;
        Place place = newestPlace;
        // Only a loss from the front changes the origin. The top goes to its line's first row, as
        // the row index may no longer fit.
        if (newest.origin() != newestOrigin) {
            place.anchor = newest.mapPosition(newestOrigin, place.anchor);
            place.caret = newest.mapPosition(newestOrigin, place.caret);
            place.top = {newest.mapLine(newestOrigin, place.top.line), 0};
        }
        return place;
    }
    shownKept = page;
    return keptPages[size_t(page)].place;
}

int PanePages::keepNewest(const Place &leaving, const QVariant &data)
{
    // Read before the move below, since the moved-from text is given its limit anew.
    const qint64 limit = newest.memoryLimit();
    primarySelection.keepBeforeChange(newest);
    if (!showsNewest()) {
        keptPages[size_t(shownKept)].place = leaving;
        // With kept pages 0 to 4 and page 1 shown, this drops 4, 3 and 2.
        while (keptPages.size() > size_t(shownKept) + 1)
            drop(keptPages.size() - 1);
        newest.clear();
    } else if (!newest.isEmpty()) {
        keptPages.push_back({std::make_unique<PaneText>(std::move(newest)), leaving, newestData});
        newest.setMemoryLimit(limit);
    }
    shownKept = -1;
    newestData = data;
    return keepWithinBounds();
}

int PanePages::keepWithinBounds()
{
    const auto over = [this] {
        return int(keptPages.size()) > MostKept
               || keptBytes() + newest.memoryBytes() > newest.memoryLimit();
    };
    int dropped = 0;
    while (!keptPages.empty() && over()) {
        const size_t oldest = shownKept == 0 ? 1 : 0;
        if (oldest >= keptPages.size())
            break; // only the page shown is left
        drop(oldest);
        // Erasing a page before the shown one shifts it down: shown 3 becomes 2 when page 0 goes.
        if (shownKept > int(oldest))
            --shownKept;
        ++dropped;
    }
    return dropped;
}

void PanePages::drop(size_t page)
{
    // Must come before the erase, which destroys the text the selection may still refer to.
    primarySelection.keepBeforeChange(*keptPages[page].text);
    keptPages.erase(keptPages.begin() + qptrdiff(page));
}
