#include "sendchecks.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The address goes into the "From:" line and the MAIL FROM command as typed; a line break
// there would let it add header lines or commands of its own.
bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
               || c.category() == QChar::Separator_Paragraph;
    });
}

} // namespace

SendCheck checkMailForm(const QString &from, const QString &message)
{
    if (from.isEmpty())
        return SendCheck::NoAddress;
    if (!from.contains(QLatin1Char('@')) || !from.contains(QLatin1Char('.'))
        || hasControlCharacter(from))
        return SendCheck::InvalidAddress;
    if (message.isEmpty())
        return SendCheck::NoMessage;
    return SendCheck::Passed;
}

QString sendCheckText(SendCheck check)
{
    switch (check) {
    case SendCheck::Passed:
        return QString();
    case SendCheck::NoAddress:
        return QCoreApplication::translate("SendChecks", "Please give your email address.");
    case SendCheck::InvalidAddress:
        return QCoreApplication::translate("SendChecks", "Please enter a valid email address!");
    case SendCheck::NoMessage:
        return QCoreApplication::translate("SendChecks",
                                           "Please enter a message to send to Vorpel.");
    }
    return QString();
}
