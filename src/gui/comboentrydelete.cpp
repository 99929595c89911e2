#include "comboentrydelete.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace {

class EntryDelete : public QObject
{
public:
    EntryDelete(QComboBox *combo, std::function<bool(int row)> forget)
        : QObject(combo), m_combo(combo), m_forget(std::move(forget))
    {
        combo->view()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != m_combo->view())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Delete
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        const QModelIndex highlighted = m_combo->view()->currentIndex();
        if (highlighted.isValid())
            deleteRow(highlighted.row());
        return true;
    }

private:
    void deleteRow(int row)
    {
        if (!m_forget(row))
            return;
        const QString typed = m_combo->currentText();
        m_combo->removeItem(row);
        m_combo->setEditText(typed);
        if (m_combo->count() == 0) {
            m_combo->hidePopup();
            return;
        }
        // Shown again, the list takes its new length; the highlight goes to the entry that
        // took the deleted one's place.
        m_combo->showPopup();
        QAbstractItemView *view = m_combo->view();
        view->setCurrentIndex(
            view->model()->index(qMin(row, m_combo->count() - 1), m_combo->modelColumn()));
    }

    QComboBox *m_combo;
    std::function<bool(int row)> m_forget;
};

} // namespace

void deleteEntriesByShiftDelete(QComboBox *combo, std::function<bool(int row)> forget)
{
    new EntryDelete(combo, std::move(forget));
}
