#pragma once

#include "linkfinder.h"
#include "panelayout.h"

class PaneCaret;

// The links of the output pane as the user meets them, with no widget: the one under the pointer,
// which the pane underlines (a URL only: an address is offered by the context menu, never
// clicked), the one a plain press landed on, which the release opens when it selected nothing,
// and the link or address at a point or at the caret, for the context menu. Only the line under
// the pointer is looked at, and only a bounded window of it.
class PaneLinks
{
public:
    PaneLinks(const PaneLayout &paneLayout, const PaneCaret &paneCaret)
        : layout(paneLayout), caret(paneCaret)
    {}

    FoundLink atPoint(const PaneLayout::View &view, const QPoint &point) const;
    // In the selection, or where the caret stands: before a character, or right after a link.
    FoundLink atCaret() const;
    QString text(const FoundLink &link) const;

    FoundLink hovered() const { return hoveredLink; }
    // The pointer moved to a point of the view; true when another link is under it now.
    bool pointerAt(const PaneLayout::View &view, const QPoint &point);
    bool pointerLeft();
    // The text or the view moved under a pointer that rests; true when that changed the link.
    bool recheck(const PaneLayout::View &view);
    // The text shown was replaced: no link is hovered or pressed until the pointer looks again;
    // true when one was hovered.
    bool forget();

    // A press of the left button, and its release: the release gives the link to open, if the
    // press was plain, on it, and the release still is and selected nothing.
    void pressed(bool plain) { pressedLink = plain ? hoveredLink : FoundLink(); }
    FoundLink released(bool selected);

private:
    bool setHovered(const FoundLink &link);

    const PaneLayout &layout;
    const PaneCaret &caret;
    FoundLink hoveredLink;
    FoundLink pressedLink;
    QPoint pointer {-1, -1}; // in the view while the pointer is over it
};
