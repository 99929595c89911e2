#pragma once

#include "textstyle.h"

#include <QByteArray>

// Takes the SGR sequences (ESC [ parameters m) out of the bytes of an answer, arrival by arrival,
// and tells where the style they set begins in the bytes that are left.
//
// It works on the bytes as received, before anything is decoded, so that a server's visible
// text "^[[31m" stays text. A well-formed sequence (parameters of digits, ";" and ":") is taken
// out whole, those of its parameters that set no supported style ignored. Any other escape is
// left in the bytes, for the decoder to show in caret notation as it shows every control.
// A sequence cut by the end of an arrival is held back until the next one completes it; one
// that runs past LongestSequence bytes is given up and left in the bytes, so that nothing is
// held for ever and nothing is lost.
class SgrParser
{
public:
    static constexpr qsizetype LongestSequence = 256;

    struct Output
    {
        QByteArray text;        // the bytes without the sequences taken out
        StyleChanges changes;   // offsets into text
        qsizetype consumed = 0; // bytes of the sequences taken out
    };

    SgrParser() = default;
    // A parser that goes on where another stood between two sequences: in that style.
    explicit SgrParser(const TextStyle &style) : current(style) {}

    Output take(const QByteArray &bytes);
    // Gives up what is held back at the end of the answer: those bytes are text.
    QByteArray flush();

    bool holdsBytes() const { return !held.isEmpty(); }
    const QByteArray &heldBytes() const { return held; }
    // The style of the text that follows.
    TextStyle style() const { return current; }

private:
    void apply(const char *parameters, qsizetype length);

    QByteArray held; // an unfinished sequence, from its ESC on
    TextStyle current;
};

// The colour of an entry of the 256-colour palette: 16 terminal colours, a 6x6x6 cube and 24
// greys, as 0xRRGGBB.
quint32 paletteColour(int index);
