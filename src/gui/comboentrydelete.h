#pragma once

#include <functional>

class QComboBox;

// Shift+Delete on the highlighted entry of a combo box's open list takes the entry out:
// `forget(row)` takes it out of wherever the list is kept and says whether it did, and the
// box's list follows. The list stays open on the entry that took its place, and closes when
// none is left; the text in the box stays as the user typed it. The key is caught on the
// list's view, which the combo box does not hand it to.
void deleteEntriesByShiftDelete(QComboBox *combo, std::function<bool(int row)> forget);
