#pragma once

#include <QDialog>

#include <functional>

class QIcon;
class QLabel;
class QPushButton;
class UrlOpener;

// The program's own icon, drawn for it and carried in the program's resources.
QIcon fingerWumbleIcon();

// The About box: the program's name, version and notices, with two live labels, one leading
// to the maker's web folder and one opening the feedback mail form. Shown modally; only its
// OK button closes it.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    // Opens the mail form modally over the given parent and returns when it has closed.
    using MailFormOpener = std::function<void(QWidget *parent)>;

    AboutBox(UrlOpener &opener, MailFormOpener openMailForm, QWidget *parent = nullptr);

private:
    void buildControls();
    void mailLinkClicked();
    void webLinkClicked();

    UrlOpener &urlOpener;
    MailFormOpener mailFormOpener;
};
