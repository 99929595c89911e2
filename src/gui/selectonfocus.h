#pragma once

class QWidget;

// Selects the whole text of a box when the user brings the focus to it: by Tab or Backtab, by a
// shortcut, by a click that selects nothing itself, or when the program moves it there. The
// focus that comes back when the window is activated again or a popup or menu closes leaves the
// text as it was, so what the user was typing is never selected behind their back.
// The box is a QLineEdit, a QPlainTextEdit or an editable QComboBox.
void selectAllOnFocus(QWidget *box);

// Selects the whole text of such a box now, as when it is given the focus at the start.
void selectAllOf(QWidget *box);
