/*
 * Keeps a list of style changes minimal as it grows.
 */
#include "textstyle.h"

void addStyleChange(StyleChanges &changes, const TextStyle &before, qsizetype offset,
                    const TextStyle &style)
{
    if (!changes.empty() && changes.back().offset == offset)
        changes.pop_back();
    // `before` counts only when the list is empty, perhaps just emptied above.
    const TextStyle &last = changes.empty() ? before : changes.back().style;
    if (style != last)
        changes.push_back({offset, style});
}
