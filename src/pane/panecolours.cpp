/*
 * Chooses the colours a style is painted in, measuring the foreground it asks for against the
 * background that will lie behind it.
 */
#include "panecolours.h"

#include <cmath>

namespace PaneColours {

namespace {

double linear(int channel)
{
    const double value = channel / 255.0;
    // Dark channels take the straight part of the sRGB curve: 10 gives 0.039 and is divided, 11
    // gives 0.043 and takes the power.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour))
           + 0.0722 * linear(qBlue(colour));
}

} // namespace

double contrastRatio(QRgb first, QRgb second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QColor shownBackground(const TextStyle &style)
{
    return style.background == TextStyle::NoColour ? Background : QColor(QRgb(style.background));
}

QColor shownForeground(const TextStyle &style)
{
    if (style.foreground == TextStyle::NoColour)
        return Foreground;
    const QColor asked(QRgb(style.foreground));
    // Pure blue on black gives 0.122 / 0.05, about 2.4, so it shows green.
    if (contrastRatio(asked.rgb(), shownBackground(style).rgb()) < LeastContrast)
        return Foreground;
    return asked;
}

} // namespace PaneColours
