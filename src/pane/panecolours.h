#pragma once

#include "client/textstyle.h"

#include <QColor>

// The colours the output pane shows its text in: its own green on black, and the colours an
// answer asked for where the user lets it. A colour that would hardly stand out from what is
// behind it shows in the pane's green, so that no text is lost to the eye.
namespace PaneColours {

inline const QColor Background(0, 0, 0);
inline const QColor Foreground(0, 255, 0);

// Below this contrast, by the WCAG's measure, a colour gives way to the pane's green: what WCAG
// asks of large text, which no colour an answer chooses should fall below.
constexpr double LeastContrast = 3.0;

// The WCAG contrast ratio of two colours, from 1 (alike) to 21 (black and white).
double contrastRatio(QRgb first, QRgb second);

QColor shownBackground(const TextStyle &style);
QColor shownForeground(const TextStyle &style);

} // namespace PaneColours
