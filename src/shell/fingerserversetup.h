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
    FingerServerSetup(FingerValues &profileValues, MessageBoxes &boxes, QWidget *parent = nullptr);

    QLineEdit *nameBox() const { return nameEdit; }
    QLineEdit *emailBox() const { return emailEdit; }
    QLineEdit *urlBox() const { return homepageEdit; }
    QPlainTextEdit *descriptionBox() const { return descriptionEdit; }
    QPushButton *okButton() const { return acceptButton; }
    QPushButton *cancelButton() const { return rejectButton; }

private:
    void load();
    void okClicked();
    QString descriptionText() const;

    FingerValues &values;
    MessageBoxes &messageBoxes;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *emailEdit = nullptr;
    QLineEdit *homepageEdit = nullptr;
    QPlainTextEdit *descriptionEdit = nullptr;
    QPushButton *acceptButton = nullptr;
    QPushButton *rejectButton = nullptr;
    QString loadedDescription; // as the box showed it, to tell whether the user changed it
};
