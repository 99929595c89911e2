#include "sendform.h"

#include "gui/clipboard.h"
#include "gui/messageboxes.h"
#include "gui/selectonfocus.h"
#include "gui/twips.h"
#include "gui/waitcursor.h"
#include "gui/windowplacement.h"
#include "maker.h"
#include "sendchecks.h"
#include "sendmail.h"
#include "userinputblock.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QString feedbackSubject()
{
    return QStringLiteral("I'm using Finger Wumble!");
}

QFont sansSerif(bool bold)
{
    // The form was drawn for MS Sans Serif; where it is missing, Arial's metrics (Liberation
    // Sans) keep the captions inside their labels, where the usual DejaVu Sans is too wide.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

bool isTextBox(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

QString selectedText(const QWidget *box)
{
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->selectedText();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(box)) {
        QString selected = text->textCursor().selectedText();
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return selected;
    }
    return QString();
}

bool isReadOnly(const QWidget *box)
{
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->isReadOnly();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(box))
        return text->isReadOnly();
    return true;
}

void replaceSelection(QWidget *box, QString replacement)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->insert(replacement);
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(box)) {
        replacement.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        replacement.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text->insertPlainText(replacement);
    }
}

// Ctrl+C, Ctrl+X and Ctrl+V belong to the Edit menu, so they work through its items (and do
// nothing while an item is disabled) rather than through the text boxes' own handling.
// The items are enabled for the box that has the focus when the key is pressed.
bool isEditMenuKey(const QKeyEvent *key)
{
    const QKeyCombination combination = key->keyCombination();
    return combination == QKeyCombination(Qt::ControlModifier, Qt::Key_C)
           || combination == QKeyCombination(Qt::ControlModifier, Qt::Key_X)
           || combination == QKeyCombination(Qt::ControlModifier, Qt::Key_V);
}

} // namespace

SendForm::SendForm(const MailServer &server, MessageBoxes &messageBoxes, Clipboard &systemClipboard,
                   QWidget *parent)
    : QDialog(parent), boxes(messageBoxes), clipboard(systemClipboard)
{
    setObjectName(QStringLiteral("sendForm"));
    setFont(sansSerif(true));
    buildControls();
    buildMenus();
    setWindowTitle(tr("Let's send an email to Vorpel"));
    fromEdit->setFocus();
    centreOnScreen(this);

    mailer = new SendMail(server, this);
    connect(mailer, &SendMail::transactionEnded, this, &SendForm::onTransactionEnded);
    connect(mailer, &SendMail::failed, this, &SendForm::onSendFailed);
    connect(mailer, &SendMail::finished, this, &SendForm::onSendFinished);
}

SendForm::~SendForm()
{
    // A send still under way ends with the form; the screen must not keep the wait cursor.
    delete mailer;
    endBusyLook();
}

void SendForm::buildControls()
{
    auto *client = new QWidget(this);
    client->setFixedSize(twips(4395), twips(4095));

    const QFont font = sansSerif(false);
    auto addLabel = [&](const char *name, const QString &caption, const QRect &place) {
        auto *label = new QLabel(caption, client);
        label->setObjectName(QLatin1String(name));
        label->setFont(font);
        label->setGeometry(place);
        return label;
    };
    auto addLine = [&](const char *name, const QString &text, const QRect &place) {
        auto *line = new QLineEdit(text, client);
        line->setObjectName(QLatin1String(name));
        line->setFont(font);
        line->setGeometry(place);
        line->installEventFilter(this);
        return line;
    };
    auto addButton = [&](const char *name, const QString &caption, const QRect &place) {
        auto *button = new QPushButton(caption, client);
        button->setObjectName(QLatin1String(name));
        button->setFont(font);
        button->setGeometry(place);
        // Enter in a text box must not send or cancel by surprise.
        button->setAutoDefault(false);
        return button;
    };

    // Each caption is its box's buddy, which is also the name a screen reader gives the box.
    QLabel *toLabel = addLabel("toLabel", tr("To:"), twipsRect(360, 105, 615, 225));
    toEdit = addLine("toEdit", makerMailbox(), twipsRect(1080, 105, 2775, 285));
    toEdit->setReadOnly(true);
    toLabel->setBuddy(toEdit);
    QLabel *subjectLabel = addLabel("subjectLabel", tr("Subject:"), twipsRect(360, 420, 615, 225));
    subjectEdit = addLine("subjectEdit", feedbackSubject(), twipsRect(1080, 420, 2775, 285));
    subjectEdit->setReadOnly(true);
    subjectLabel->setBuddy(subjectEdit);
    QLabel *fromLabel = addLabel("fromLabel", tr("From:"), twipsRect(360, 735, 615, 225));
    fromEdit = addLine("fromEdit", QString(), twipsRect(1080, 735, 2775, 285));
    fromLabel->setBuddy(fromEdit);
    // The one-line boxes select their text when the user comes to them; the message does not,
    // so a key never replaces a whole message.
    for (QLineEdit *line : {toEdit, subjectEdit, fromEdit})
        selectAllOnFocus(line);

    auto *rule = new QFrame(client);
    rule->setObjectName(QStringLiteral("topRule"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(twipsRect(-20, 0, 5400, 30));

    messageEdit = new QPlainTextEdit(client);
    messageEdit->setObjectName(QStringLiteral("messageEdit"));
    messageEdit->setFont(font);
    messageEdit->setGeometry(twipsRect(60, 1155, 4275, 2535));
    messageEdit->setTabChangesFocus(true);
    messageEdit->setAccessibleName(tr("Message")); // the one box without a caption
    messageEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageEdit->installEventFilter(this);
    connect(messageEdit, &QPlainTextEdit::textChanged, this, [this] { messageEdited = true; });

    sendButton = addButton("sendButton", tr("&Send"), twipsRect(2040, 3780, 1095, 300));
    cancelButton = addButton("cancelButton", tr("&Cancel"), twipsRect(3240, 3780, 1095, 300));
    connect(sendButton, &QPushButton::clicked, this, &SendForm::send);
    connect(cancelButton, &QPushButton::clicked, this, &SendForm::reject);

    setTabOrder(fromEdit, messageEdit);
    setTabOrder(messageEdit, sendButton);
    setTabOrder(sendButton, cancelButton);
    setTabOrder(cancelButton, subjectEdit);
    setTabOrder(subjectEdit, toEdit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(client);
}

void SendForm::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    // The menus keep the desktop's own font, not the form's bold one.
    QFont menuFont = QApplication::font(bar);
    menuFont.setBold(false);
    bar->setFont(menuFont);
    layout()->setMenuBar(bar);

    QMenu *fileMenu = bar->addMenu(tr("&File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    QAction *sendAction = fileMenu->addAction(tr("&Send"), this, &SendForm::send);
    sendAction->setObjectName(QStringLiteral("sendAction"));
    fileMenu->addSeparator()->setObjectName(QStringLiteral("closeSeparator"));
    QAction *closeAction = fileMenu->addAction(tr("&Close"), this, &SendForm::reject);
    closeAction->setObjectName(QStringLiteral("closeAction"));

    editMenu = bar->addMenu(tr("&Edit"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    auto addHidden = [](QAction *action, const char *name) {
        action->setObjectName(QLatin1String(name));
        action->setVisible(false);
    };
    addHidden(editMenu->addAction(tr("&Undo")), "undoAction");
    addHidden(editMenu->addSeparator(), "undoSeparator");
    copyAction = editMenu->addAction(tr("&Copy"), this, &SendForm::copySelection);
    copyAction->setObjectName(QStringLiteral("copyAction"));
    copyAction->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_C));
    cutAction = editMenu->addAction(tr("Cu&t"), this, &SendForm::cutSelection);
    cutAction->setObjectName(QStringLiteral("cutAction"));
    cutAction->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_X));
    pasteAction = editMenu->addAction(tr("&Paste"), this, &SendForm::pasteClipboard);
    pasteAction->setObjectName(QStringLiteral("pasteAction"));
    pasteAction->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_V));
    addHidden(editMenu->addSeparator(), "selectAllSeparator");
    addHidden(editMenu->addAction(tr("Select &All")), "selectAllAction");
    connect(editMenu, &QMenu::aboutToShow, this, &SendForm::onEditMenuOpening);
}

bool SendForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        if (isEditMenuKey(static_cast<QKeyEvent *>(event))) {
            // Left unclaimed, the override lets the menu's shortcut fire; the key press itself,
            // which comes only when the item is disabled, is dropped.
            if (event->type() == QEvent::ShortcutOverride)
                enableEditItemsFor(focusWidget());
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SendForm::reject()
{
    if (mailer->isRunning())
        return;
    if (messageEdited
        && boxes.show(this, tr("Are you sure you want to disregard this message?"),
                      BoxStyle::Question, tr("Email Wumble 1.0"))
               != BoxAnswer::Yes)
        return;
    QDialog::reject();
}

void SendForm::send()
{
    if (mailer->isRunning())
        return;
    const QString from = fromEdit->text();
    const QString message = messageEdit->toPlainText();
    const SendCheck check = checkMailForm(from, message);
    if (check != SendCheck::Passed) {
        boxes.show(this, sendCheckText(check), BoxStyle::Warning);
        if (check == SendCheck::NoMessage)
            messageEdit->setFocus();
        else
            fromEdit->setFocus();
        return;
    }

    showWaitCursorEverywhere(true);
    waitCursorShown = true;
    inputBlock = std::make_unique<UserInputBlock>();
    sendButton->setEnabled(false);

    // The box separates lines with LF; mail lines end in CR LF.
    QString body = message;
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    body += QStringLiteral("\r\n");
    mailer->start(makerMailbox(), from, feedbackSubject(), body);
}

void SendForm::onTransactionEnded()
{
    endBusyLook();
    sendButton->setEnabled(true);
}

void SendForm::onSendFailed(const QString &message, const QString &details)
{
    boxes.show(this, message, BoxStyle::Warning, QString(), details);
}

void SendForm::onSendFinished(bool delivered)
{
    // After a failure the form stays open with everything as typed, so the user can try again.
    if (delivered)
        accept();
}

void SendForm::endBusyLook()
{
    inputBlock.reset();
    if (waitCursorShown) {
        waitCursorShown = false;
        showWaitCursorEverywhere(false);
    }
}

void SendForm::onEditMenuOpening()
{
    messageEdit->setFocus();
    enableEditItemsFor(focusWidget());
}

void SendForm::enableEditItemsFor(const QWidget *active)
{
    const bool selection = isTextBox(active) && !selectedText(active).isEmpty();
    cutAction->setEnabled(selection);
    copyAction->setEnabled(selection);
    pasteAction->setEnabled(isTextBox(active) && clipboard.hasText());
}

void SendForm::copySelection()
{
    QWidget *active = focusWidget();
    if (!isTextBox(active))
        return;
    clipboard.clear();
    clipboard.setText(selectedText(active));
}

void SendForm::cutSelection()
{
    QWidget *active = focusWidget();
    if (!isTextBox(active))
        return;
    copySelection();
    // The locked To and Subject boxes give their text but keep it.
    if (!isReadOnly(active))
        replaceSelection(active, QString());
}

void SendForm::pasteClipboard()
{
    QWidget *active = focusWidget();
    if (!isTextBox(active) || isReadOnly(active))
        return;
    replaceSelection(active, clipboard.text());
}
