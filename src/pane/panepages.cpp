#include "panepages.h"

const PaneText &PanePages::text(int page) const
{
    return page >= 0 && page < int(m_kept.size()) ? *m_kept[size_t(page)].text : m_newest;
}

qint64 PanePages::keptBytes() const
{
    qint64 bytes = 0;
    for (const Kept &kept : m_kept)
        bytes += kept.text->memoryBytes();
    return bytes;
}

QVariant PanePages::data(int page) const
{
    return page >= 0 && page < int(m_kept.size()) ? m_kept[size_t(page)].data : m_newestData;
}

bool PanePages::newestGrewWhileAway() const
{
    return !showsNewest()
           && (m_newest.origin() != m_newestOrigin || m_newest.length() != m_newestLength);
}

PanePages::Place PanePages::show(int page, const Place &leaving)
{
    if (page == shown() || page < 0 || page >= count())
        return leaving;
    if (showsNewest()) {
        m_newestPlace = leaving;
        m_newestOrigin = m_newest.origin();
        m_newestLength = m_newest.length();
    } else {
        m_kept[size_t(m_shown)].place = leaving;
    }
    if (page == count() - 1) {
        m_shown = -1;
        Place place = m_newestPlace;
        if (m_newest.origin() != m_newestOrigin) {
            place.anchor = m_newest.mapPosition(m_newestOrigin, place.anchor);
            place.caret = m_newest.mapPosition(m_newestOrigin, place.caret);
            place.top = {m_newest.mapLine(m_newestOrigin, place.top.line), 0};
        }
        return place;
    }
    m_shown = page;
    return m_kept[size_t(page)].place;
}

int PanePages::keepNewest(const Place &leaving, const QVariant &data)
{
    const qint64 limit = m_newest.memoryLimit();
    m_offered.keepBeforeChange(m_newest);
    if (!showsNewest()) {
        m_kept[size_t(m_shown)].place = leaving;
        while (m_kept.size() > size_t(m_shown) + 1)
            drop(m_kept.size() - 1);
        m_newest.clear();
    } else if (!m_newest.isEmpty()) {
        m_kept.push_back({std::make_unique<PaneText>(std::move(m_newest)), leaving, m_newestData});
        m_newest.setMemoryLimit(limit);
    }
    m_shown = -1;
    m_newestData = data;
    return keepWithinBounds();
}

int PanePages::keepWithinBounds()
{
    const auto over = [this] {
        return int(m_kept.size()) > MostKept
               || keptBytes() + m_newest.memoryBytes() > m_newest.memoryLimit();
    };
    int dropped = 0;
    while (!m_kept.empty() && over()) {
        const size_t oldest = m_shown == 0 ? 1 : 0;
        if (oldest >= m_kept.size())
            break; // only the page shown is left
        drop(oldest);
        if (m_shown > int(oldest))
            --m_shown;
        ++dropped;
    }
    return dropped;
}

void PanePages::drop(size_t page)
{
    m_offered.keepBeforeChange(*m_kept[page].text);
    m_kept.erase(m_kept.begin() + qptrdiff(page));
}
