#pragma once

#include <QDialog>
#include <QString>

class MessageBoxes;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct FingerValues;

// The profile dialog: name, e-mail, homepage and description. OK checks that a name is given,
// rebuilds the reply and takes the values that have a line in it; Cancel and the title-bar
// close change nothing. It writes no settings and leaves the listener alone.
class FingerServerSetup : public QDialog
{
    Q_OBJECT

public:
    FingerServerSetup(FingerValues &values, MessageBoxes &messageBoxes,
                      QWidget *parent = nullptr);

    QLineEdit *nameBox() const { return Text1; }
    QLineEdit *emailBox() const { return Text2; }
    QLineEdit *urlBox() const { return Text3; }
    QPlainTextEdit *descriptionBox() const { return Text4; }
    QPushButton *okButton() const { return cmdOk; }
    QPushButton *cancelButton() const { return cmdCancel; }

private:
    void load();
    void okClicked();
    QString descriptionText() const;

    FingerValues &values;
    MessageBoxes &messageBoxes;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLineEdit *Text3 = nullptr;
    QPlainTextEdit *Text4 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QString loadedDescription; // as the box showed it, to tell whether the user changed it
};
