#include "panelinks.h"

#include "panecaret.h"
#include "panetext.h"

FoundLink PaneLinks::atPoint(const PaneLayout::View &view, const QPoint &point) const
{
    const qsizetype position = m_layout.characterAt(view, point);
    return position < 0 ? FoundLink() : LinkFinder::linkAt(m_layout.text(), position);
}

FoundLink PaneLinks::atCaret() const
{
    const PaneText &text = m_layout.text();
    if (m_caret.selectionLength() > 0)
        return LinkFinder::linkIn(text, m_caret.selectionStart(), m_caret.selectionLength());
    const qsizetype caret = m_caret.position();
    FoundLink link = LinkFinder::linkAt(text, caret);
    if (!link.isValid() && caret > 0)
        link = LinkFinder::linkAt(text, caret - 1);
    return link;
}

QString PaneLinks::text(const FoundLink &link) const
{
    return link.isValid() ? m_layout.text().substring(link.start, link.length) : QString();
}

bool PaneLinks::pointerAt(const PaneLayout::View &view, const QPoint &point)
{
    m_pointer = point;
    return recheck(view);
}

bool PaneLinks::pointerLeft()
{
    m_pointer = QPoint(-1, -1);
    return setHovered({});
}

bool PaneLinks::recheck(const PaneLayout::View &view)
{
    FoundLink link;
    if (m_pointer.x() >= 0) {
        link = atPoint(view, m_pointer);
        if (link.kind == FoundLink::Kind::Address)
            link = {};
    }
    return setHovered(link);
}

bool PaneLinks::forget()
{
    m_pressed = {};
    return setHovered({});
}

FoundLink PaneLinks::released(bool selected)
{
    const FoundLink pressed = m_pressed;
    m_pressed = {};
    return pressed.isValid() && !selected && pressed == m_hovered ? pressed : FoundLink();
}

bool PaneLinks::setHovered(const FoundLink &link)
{
    if (link == m_hovered)
        return false;
    m_hovered = link;
    return true;
}
