#include "selectonfocus.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The widget that holds the text: an editable combo box keeps it in its line edit.
QWidget *textHolder(QWidget *box)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->lineEdit() ? static_cast<QWidget *>(combo->lineEdit()) : box;
    return box;
}

bool hasSelection(QWidget *box)
{
    QWidget *holder = textHolder(box);
    if (auto *line = qobject_cast<QLineEdit *>(holder))
        return line->hasSelectedText();
    if (auto *text = qobject_cast<QPlainTextEdit *>(holder))
        return text->textCursor().hasSelection();
    return false;
}

bool isUsersMove(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
           || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

// The focus event reaches the box itself (an editable combo box passes it to its line edit
// without going through event filters), the click reaches the widget under the pointer.
class FocusSelection : public QObject
{
public:
    explicit FocusSelection(QWidget *textBox)
        : QObject(textBox), box(textBox), clickTarget(textHolder(textBox))
    {
        if (auto *text = qobject_cast<QPlainTextEdit *>(clickTarget))
            clickTarget = text->viewport();
        box->installEventFilter(this);
        if (clickTarget != box)
            clickTarget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == box && event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A click places the caret when it is pressed: the selection waits for its release,
            // and a drag that selected something itself is kept.
            selectOnRelease = reason == Qt::MouseFocusReason;
            if (isUsersMove(reason))
                selectAllOf(box);
        } else if (watched == box && event->type() == QEvent::FocusOut) {
            selectOnRelease = false;
        } else if (watched == clickTarget && event->type() == QEvent::MouseButtonRelease
                   && selectOnRelease) {
            selectOnRelease = false;
            if (!hasSelection(box))
                selectAllOf(box);
        }
        return false;
    }

private:
    QWidget *box;
    QWidget *clickTarget;
    bool selectOnRelease = false;
};

} // namespace

void selectAllOnFocus(QWidget *box)
{
    new FocusSelection(box);
}

void selectAllOf(QWidget *box)
{
    QWidget *holder = textHolder(box);
    if (auto *line = qobject_cast<QLineEdit *>(holder))
        line->selectAll();
    else if (auto *text = qobject_cast<QPlainTextEdit *>(holder))
        text->selectAll();
}
