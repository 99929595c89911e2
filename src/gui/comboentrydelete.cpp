/*
 * Filters key presses on a combo box's list view and turns Shift+Delete into the removal of the
 * highlighted row. The caller's `forget` goes first and the box changes only if it agrees, so both
 * lists keep the same rows.
 */
#include "comboentrydelete.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace {

class EntryDelete : public QObject
{
public:
    EntryDelete(QComboBox *box, std::function<bool(int row)> forgetRow)
        : QObject(box), combo(box), forget(std::move(forgetRow))
    {
        box->view()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != combo->view())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out, so the keypad's Delete counts too, while
        // Ctrl+Shift+Delete passes through.
        if (key->key() != Qt::Key_Delete
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        const QModelIndex highlighted = combo->view()->currentIndex();
        if (highlighted.isValid())
            deleteRow(highlighted.row());
        return true;
    }

private:
    void deleteRow(int row)
    {
        if (!forget(row))
            return;
        // Removing the current row can change the edit text, so it is saved and put back.
        const QString typed = combo->currentText();
        combo->removeItem(row);
        combo->setEditText(typed);
        if (combo->count() == 0) {
            combo->hidePopup();
            return;
        }
        // Shown again, the list takes its new length; the highlight goes to the entry that
        // took the deleted one's place.
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        // Deleting row 3 of 4 leaves a count of 3 and highlights min(3, 2) = 2.
        view->setCurrentIndex(
            view->model()->index(qMin(row, combo->count() - 1), combo->modelColumn()));
    }

    QComboBox *combo;
    std::function<bool(int row)> forget;
};

} // namespace

void deleteEntriesByShiftDelete(QComboBox *combo, std::function<bool(int row)> forget)
{
    // The combo box is its QObject parent and deletes it.
    new EntryDelete(combo, std::move(forget));
}
