#pragma once

#include <QString>

class QWidget;

// The program reports to the user through modal message boxes with a text, a style and a title.
enum class BoxStyle {
    Critical, // stop icon, OK
    Warning,  // warning icon, OK
    Question, // question icon, Yes and No
    Confirm,  // question icon, OK and Cancel, Cancel the default: a step the user must agree to
};

enum class BoxAnswer { Ok, Yes, No, Cancel };

// Seam for every message box, so that tests can answer them instead of a person.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // A null or empty title shows the application title "Finger Wumble". Details, when given,
    // are what the box shows beside its text on the user's asking, for the curious or a report.
    virtual BoxAnswer show(QWidget *parent, const QString &text, BoxStyle style,
                           const QString &title = QString(),
                           const QString &details = QString()) = 0;
};

// The real thing: a QMessageBox run modally; socket events go on while it is open.
class QtMessageBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(QWidget *parent, const QString &text, BoxStyle style,
                   const QString &title = QString(), const QString &details = QString()) override;
};

QString applicationTitle();
