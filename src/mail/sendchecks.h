#pragma once

#include <QString>

// What the Send action finds wrong with the form, in the order it looks.
enum class SendCheck {
    Passed,
    NoAddress,      // the From box is empty
    InvalidAddress, // no "@", no ".", or a control character that could forge mail headers
    NoMessage,      // the message box is empty
};

// Texts are taken as typed: blanks count as filled in, "@" and "." may stand anywhere.
SendCheck checkMailForm(const QString &from, const QString &message);

// The message box's text for each failed check; empty for Passed.
QString sendCheckText(SendCheck check);
