#include "findbar.h"

#include "pane/outputpane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QToolButton>

namespace {

// A button for the mouse: the desktop theme's icon, or its caption where the theme has none.
// A click leaves the focus in the find box, so the keys go on working after it.
QToolButton *addButton(QWidget *bar, const char *name, const char *iconName, const QString &caption,
                       const QString &accessibleName, const QString &toolTip)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(QIcon::fromTheme(QLatin1String(iconName)));
    button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly
                                                       : Qt::ToolButtonIconOnly);
    button->setAccessibleName(accessibleName);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

FindBar::FindBar(OutputPane &outputPane, QWidget *parent)
    : QWidget(parent), pane(outputPane), finder(outputPane.paneText()),
      sliceTime(PaneFinder::SliceTime)
{
    setObjectName(QStringLiteral("findBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(tr("Find:"), this);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("findText"));
    edit->setMaxLength(int(PaneFinder::LongestNeedle));
    label->setBuddy(edit);
    matchCase = new QCheckBox(tr("Match &case"), this);
    matchCase->setObjectName(QStringLiteral("matchCase"));
    result = new QLabel(this);
    result->setObjectName(QStringLiteral("findResult"));
    result->setTextFormat(Qt::PlainText);
    // The buttons do what Enter, Shift+Enter and Escape do in the bar.
    QToolButton *previous =
        addButton(this, "findPreviousButton", "go-up", tr("Previous"), tr("Previous match"),
                  tr("Previous match (Shift+Enter, Shift+F3)"));
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    QToolButton *next = addButton(this, "findNextButton", "go-down", tr("Next"), tr("Next match"),
                                  tr("Next match (Enter, F3)"));
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    QToolButton *closeButton = addButton(this, "findCloseButton", "window-close", tr("Close"),
                                         tr("Close the find bar"), tr("Close the find bar (Esc)"));
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    layout->addWidget(label);
    layout->addWidget(edit, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(matchCase);
    layout->addWidget(result, 1);
    layout->addWidget(closeButton);
    setTabOrder(edit, previous);
    setTabOrder(previous, next);
    setTabOrder(next, matchCase);
    setTabOrder(matchCase, closeButton);
    for (QWidget *part :
         std::initializer_list<QWidget *> {edit, matchCase, previous, next, closeButton})
        part->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, &FindBar::search);
    connect(matchCase, &QCheckBox::toggled, this, &FindBar::search);
    setFocusProxy(edit);
    hide();
    // Back and Forward show another text: the bar finds in it, from nothing found yet.
    connect(&pane, &OutputPane::pageShown, this, [this] {
        finder.setText(&pane.paneText());
        sliceTimer.stop();
        work = Work::None;
        found = false;
        wrapNote.clear();
        result->clear();
    });
}

void FindBar::open()
{
    // Qualified because the show() of this class, which takes a match, hides the one of QWidget.
    QWidget::show();
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
    if (!edit->text().isEmpty())
        pane.setFindHighlight(edit->text(),
                              matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void FindBar::close()
{
    sliceTimer.stop();
    work = Work::None;
    hide();
    pane.setFindHighlight(QString(), Qt::CaseInsensitive);
    pane.setFocus(Qt::OtherFocusReason);
}

QString FindBar::resultText() const
{
    return result->text();
}

// As the user types: the first match from the start of the selection on, so that a match that
// grows stays where it is.
void FindBar::search()
{
    const Qt::CaseSensitivity sensitivity =
        matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    finder.setNeedle(edit->text(), sensitivity);
    pane.setFindHighlight(edit->text(), sensitivity);
    wrapNote.clear();
    if (edit->text().isEmpty()) {
        sliceTimer.stop();
        work = Work::None;
        found = false;
        pane.setSelection(pane.caretPosition(), 0);
        result->clear();
        return;
    }
    stepped = false;
    startFinding(pane.selectionStart(), PaneFinder::Direction::Forward, false);
}

void FindBar::findNext()
{
    step(true);
}

void FindBar::findPrevious()
{
    step(false);
}

void FindBar::step(bool forward)
{
    if (isHidden())
        open();
    if (edit->text().isEmpty())
        return;
    const Qt::CaseSensitivity sensitivity =
        matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (finder.needle() != edit->text() || finder.sensitivity() != sensitivity)
        finder.setNeedle(edit->text(), sensitivity);
    const qsizetype start = pane.selectionStart();
    const qsizetype end = start + pane.selectionLength();
    wrapNote.clear();
    stepped = true;
    forwardStep = forward;
    startFinding(forward ? end : start,
                 forward ? PaneFinder::Direction::Forward : PaneFinder::Direction::Backward, true);
}

void FindBar::startFinding(qsizetype from, PaneFinder::Direction direction, bool offer)
{
    finder.startFind(from, direction);
    offerFound = offer;
    work = Work::Finding;
    runSlice();
}

// One slice: the search until it has its match, then the count, until the slice's time is up.
// The first slice runs at once, so that a search in a pane of ordinary size is done before the
// key that asked for it returns.
void FindBar::runSlice()
{
    const QDeadlineTimer deadline(sliceTime);
    if (work == Work::Finding && finder.findUntil(deadline)) {
        show(finder.foundMatch());
        work = found ? Work::Counting : Work::None;
    }
    if (work == Work::Counting && finder.countUntil(deadline))
        work = Work::None;
    if (work == Work::None)
        sliceTimer.stop();
    else if (!sliceTimer.isActive())
        sliceTimer.start(0, this);
    updateResult();
}

void FindBar::show(const PaneFinder::Match &match)
{
    found = match.isValid();
    if (found) {
        pane.setSelection(match.start, match.length);
        if (offerFound)
            pane.offerSelection();
    } else {
        pane.setSelection(pane.selectionStart(), 0);
    }
    if (stepped && match.wrapped)
        wrapNote = forwardStep ? tr("went on from the top") : tr("went on from the bottom");
    finder.restartCount(found ? match.start : -1);
}

void FindBar::updateResult()
{
    QString text;
    const QLocale locale;
    if (work == Work::Finding) {
        text = tr("Searching\u2026");
    } else if (!found) {
        text = tr("No match");
    } else if (finder.ordinal() == 0) {
        text = tr("%1+ matches").arg(locale.toString(finder.counted()));
    } else {
        const QString total = locale.toString(finder.counted());
        text = finder.countDone() ? tr("%1 of %2").arg(locale.toString(finder.ordinal()), total)
                                  : tr("%1 of %2+").arg(locale.toString(finder.ordinal()), total);
    }
    if (!wrapNote.isEmpty() && work != Work::Finding)
        text = tr("%1, %2").arg(text, wrapNote);
    result->setText(text);
}

void FindBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != sliceTimer.timerId())
        return QWidget::timerEvent(event);
    runSlice();
}

// Escape closes the bar even while a query runs, whose own Escape would take it otherwise; Enter
// goes on to the next match, Shift+Enter back to the previous one.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of a
            // shortcut; that press then closes the bar in the branch below.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            close();
            return true;
        }
        // Only the text field takes Enter, from the main keys or the keypad. Returning true keeps
        // the key from going any further.
        if (watched == edit && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            step(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
