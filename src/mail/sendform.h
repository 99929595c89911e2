#pragma once

#include "mailserver.h"

#include <QDialog>

#include <memory>

class Clipboard;
class MessageBoxes;
class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class SendMail;
class UserInputBlock;

// The form in which the user writes a feedback mail to the maker and sends it. To and Subject
// are fixed; the user types an own address and the message. Shown modally; nothing typed
// survives a close.
class SendForm : public QDialog
{
    Q_OBJECT

public:
    SendForm(const MailServer &server, MessageBoxes &messageBoxes, Clipboard &systemClipboard,
             QWidget *parent = nullptr);
    ~SendForm() override;

    // Closing without sending asks first when the message was edited; a close while the mail
    // is on its way is ignored.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void send();
    void onTransactionEnded();
    void onSendFailed(const QString &message, const QString &details);
    void onSendFinished(bool delivered);
    void onEditMenuOpening();
    void enableEditItemsFor(const QWidget *active);
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void endBusyLook();

    MessageBoxes &boxes;
    Clipboard &clipboard;
    SendMail *mailer = nullptr;
    std::unique_ptr<UserInputBlock> inputBlock;
    bool waitCursorShown = false;
    bool messageEdited = false;

    QLineEdit *toEdit = nullptr;
    QLineEdit *subjectEdit = nullptr;
    QLineEdit *fromEdit = nullptr;
    QPlainTextEdit *messageEdit = nullptr;
    QPushButton *sendButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QMenu *editMenu = nullptr;
    QAction *copyAction = nullptr;
    QAction *cutAction = nullptr;
    QAction *pasteAction = nullptr;
};
