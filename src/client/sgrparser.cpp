#include "sgrparser.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr char Escape = '\x1b';

bool isParameterByte(char byte)
{
    return (byte >= '0' && byte <= '9') || byte == ';' || byte == ':';
}

// The parameters of one sequence as numbers; a parameter with sub-parameters (":") is none of
// the supported forms and reads as -1. An empty parameter is 0, as terminals read it. A sequence
// is at most LongestSequence bytes, so its parameters fit in place: a colourful answer has one
// in every few bytes.
class Parameters
{
public:
    Parameters(const char *text, qsizetype length)
    {
        int value = 0;
        for (qsizetype i = 0; i <= length; ++i) {
            if (i == length || text[i] == ';') {
                values[size_t(count++)] = value;
                value = 0;
            } else if (text[i] == ':' || value < 0) {
                value = -1;
            } else {
                value = qMin(value * 10 + (text[i] - '0'), 100000); // far past every meaning
            }
        }
    }
    qsizetype size() const { return count; }
    int at(qsizetype i) const { return i < count ? values[size_t(i)] : -1; }

private:
    std::array<int, SgrParser::LongestSequence> values; // one more than the ";" that fit
    qsizetype count = 0;
};

bool isByteValue(int value)
{
    return value >= 0 && value <= 255;
}

quint32 rgb(int red, int green, int blue)
{
    return quint32(red) << 16 | quint32(green) << 8 | quint32(blue);
}

// 38;5;n and 38;2;r;g;b (48 alike) from parameter i, the 38 itself; gives the colour, or
// NoColour for a form it cannot read, and the parameters it takes after the 38.
quint32 extendedColour(const Parameters &parameters, qsizetype i, qsizetype *taken)
{
    const int kind = parameters.at(i + 1);
    if (kind == 5) {
        *taken = 2;
        const int index = parameters.at(i + 2);
        return isByteValue(index) ? paletteColour(index) : TextStyle::NoColour;
    }
    if (kind == 2) {
        *taken = 4;
        const int red = parameters.at(i + 2);
        const int green = parameters.at(i + 3);
        const int blue = parameters.at(i + 4);
        return isByteValue(red) && isByteValue(green) && isByteValue(blue) ? rgb(red, green, blue)
                                                                           : TextStyle::NoColour;
    }
    *taken = kind < 0 ? 0 : 1;
    return TextStyle::NoColour;
}

} // namespace

quint32 paletteColour(int index)
{
    // xterm's: what most finger servers that colour their answers were tried with.
    static constexpr std::array<quint32, 16> terminal = {
        0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
        0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    if (index < 16)
        return terminal[size_t(qMax(0, index))];
    if (index < 232) {
        const int cube = index - 16;
        const auto level = [](int step) { return step == 0 ? 0 : 55 + step * 40; };
        return rgb(level(cube / 36), level(cube / 6 % 6), level(cube % 6));
    }
    const int grey = 8 + (qMin(index, 255) - 232) * 10;
    return rgb(grey, grey, grey);
}

SgrParser::Output SgrParser::take(const QByteArray &bytes)
{
    Output out;
    // Nearly every arrival has no escape at all: it passes as it is.
    if (held.isEmpty() && !std::memchr(bytes.constData(), Escape, size_t(bytes.size()))) {
        out.text = bytes;
        return out;
    }
    const QByteArray data = held.isEmpty() ? bytes : held + bytes;
    held.clear();
    const TextStyle before = current;
    const char *begin = data.constData();
    const qsizetype size = data.size();
    out.text.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const auto *found =
            static_cast<const char *>(std::memchr(begin + i, Escape, size_t(size - i)));
        const qsizetype escape = found ? found - begin : size;
        out.text.append(begin + i, escape - i);
        if (escape == size)
            break;
        if (escape + 1 == size) {
            held = data.mid(escape); // the next arrival says what it starts
            break;
        }
        if (begin[escape + 1] != '[') {
            out.text.append(Escape); // another escape: shown as it always was
            i = escape + 1;
            continue;
        }
        qsizetype end = escape + 2;
        while (end < size && end - escape < LongestSequence && isParameterByte(begin[end]))
            ++end;
        if (end == size && end - escape < LongestSequence) {
            held = data.mid(escape);
            break;
        }
        if (end < size && end - escape < LongestSequence && begin[end] == 'm') {
            apply(begin + escape + 2, end - escape - 2);
            addStyleChange(out.changes, before, out.text.size(), current);
            out.consumed += end + 1 - escape;
            i = end + 1;
            continue;
        }
        out.text.append(Escape); // not SGR, or too long: given up, its bytes are text
        i = escape + 1;
    }
    return out;
}

QByteArray SgrParser::flush()
{
    return std::exchange(held, QByteArray());
}

void SgrParser::apply(const char *text, qsizetype length)
{
    const Parameters parameters(text, length);
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const int value = parameters.at(i);
        if (value == 0) {
            current = TextStyle();
        } else if (value == 1) {
            current.bold = true;
        } else if (value >= 30 && value <= 37) {
            current.foreground = paletteColour(value - 30);
        } else if (value >= 90 && value <= 97) {
            current.foreground = paletteColour(value - 90 + 8);
        } else if (value >= 40 && value <= 47) {
            current.background = paletteColour(value - 40);
        } else if (value >= 100 && value <= 107) {
            current.background = paletteColour(value - 100 + 8);
        } else if (value == 39) {
            current.foreground = TextStyle::NoColour;
        } else if (value == 49) {
            current.background = TextStyle::NoColour;
        } else if (value == 38 || value == 48) {
            qsizetype taken = 0;
            const quint32 colour = extendedColour(parameters, i, &taken);
            if (colour != TextStyle::NoColour)
                (value == 38 ? current.foreground : current.background) = colour;
            i += taken;
        }
    }
}
