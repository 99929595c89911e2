#pragma once

#include <QtGlobal>

#include <vector>

// How a piece of an answer is to look, as the server chose it with SGR sequences: its colours
// and whether it is bold. A colour is 0xRRGGBB, or NoColour for the pane's own.
struct TextStyle
{
    static constexpr quint32 NoColour = 0x1000000; // past every 0xRRGGBB

    quint32 foreground = NoColour;
    quint32 background = NoColour;
    bool bold = false;

    bool isPlain() const { return foreground == NoColour && background == NoColour && !bold; }
    bool operator==(const TextStyle &other) const
    {
        return foreground == other.foreground && background == other.background
               && bold == other.bold;
    }
    bool operator!=(const TextStyle &other) const { return !(*this == other); }
};

// From this offset of a text on, the text has this style; before the first change it is plain.
struct StyleChange
{
    qsizetype offset = 0;
    TextStyle style;
    bool operator==(const StyleChange &other) const
    {
        return offset == other.offset && style == other.style;
    }
};
using StyleChanges = std::vector<StyleChange>;

// Adds a change at the end of a list kept short: a change at the offset of the last one replaces
// it, and one that changes nothing is left out.
void addStyleChange(StyleChanges &changes, const TextStyle &before, qsizetype offset,
                    const TextStyle &style);
