/*
 * Turns view points and the caret into text positions, has LinkFinder look there, and holds the
 * results as a hovered and a pressed link. Pointer moves, rechecks and forgetting end in
 * setHovered, whose answer tells the caller whether the hovered link changed. A press copies the
 * hovered link and the release compares with it, so both rely on the hover being current.
 */
#include "panelinks.h"

#include "panecaret.h"
#include "panetext.h"

FoundLink PaneLinks::atPoint(const PaneLayout::View &view, const QPoint &point) const
{
    const qsizetype position = layout.characterAt(view, point);
    return position < 0 ? FoundLink() : LinkFinder::linkAt(layout.text(), position);
}

FoundLink PaneLinks::atCaret() const
{
    const PaneText &text = layout.text();
    if (caret.selectionLength() > 0)
        return LinkFinder::linkIn(text, caret.selectionStart(), caret.selectionLength());
    const qsizetype position = caret.position();
    FoundLink link = LinkFinder::linkAt(text, position);
    // With the caret at 12, right after a link covering 5 to 11, position 12 may find nothing, so
    // 11 is tried.
    if (!link.isValid() && position > 0)
        link = LinkFinder::linkAt(text, position - 1);
    return link;
}

QString PaneLinks::text(const FoundLink &link) const
{
    return link.isValid() ? layout.text().substring(link.start, link.length) : QString();
}

bool PaneLinks::pointerAt(const PaneLayout::View &view, const QPoint &point)
{
    pointer = point;
    return recheck(view);
}

bool PaneLinks::pointerLeft()
{
    // A negative x is what makes recheck look for no link.
    pointer = QPoint(-1, -1);
    return setHovered({});
}

bool PaneLinks::recheck(const PaneLayout::View &view)
{
    FoundLink link;
    if (pointer.x() >= 0) {
        link = atPoint(view, pointer);
        if (link.kind == FoundLink::Kind::Address)
            link = {};
    }
    return setHovered(link);
}

bool PaneLinks::forget()
{
    pressedLink = {};
    return setHovered({});
}

FoundLink PaneLinks::released(bool selected)
{
    const FoundLink pressed = pressedLink;
    pressedLink = {};
    return pressed.isValid() && !selected && pressed == hoveredLink ? pressed : FoundLink();
}

bool PaneLinks::setHovered(const FoundLink &link)
{
    if (link == hoveredLink)
        return false;
    hoveredLink = link;
    return true;
}
