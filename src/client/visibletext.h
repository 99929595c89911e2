#pragma once

#include <QString>

// How text from strangers is shown, in the pane and everywhere the window names it. Control
// characters are shown in caret notation (ESC as ^[, DEL as ^?, C1 controls as M-^[ and so
// on): a server's escape sequences must never reach a terminal that later shows a saved log.
// Direction controls, which would turn text around on screen, show as their code points
// (<U+202E>). Every other character shows as itself.

// Appends one character of an answer as it is shown; TAB, CR and LF lay out its lines and stay.
void appendVisible(QString &out, char32_t code);

// A one-line text, such as a host name in the status line, shown by the same rule as an answer;
// TAB, CR and LF are shown in caret notation too, since they would break the line.
QString visibleLine(const QString &text);
