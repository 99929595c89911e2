/*
 * Records each box before choosing its answer, so a test can check even those answered by default.
 */
#include "scriptedmessageboxes.h"

BoxAnswer ScriptedMessageBoxes::show(QWidget *parent, const QString &text, BoxStyle style,
                                     const QString &title, const QString &details)
{
    shown.append({text, style, title, parent, details});
    // Taken whatever the style, so answers must be queued in the order the boxes appear.
    if (!answers.isEmpty())
        return answers.takeFirst();
    switch (style) {
    case BoxStyle::Question:
        return BoxAnswer::Yes;
    case BoxStyle::Confirm:
        return BoxAnswer::Cancel; // as the box's default button answers
    case BoxStyle::Critical:
    case BoxStyle::Warning:
        break;
    }
    return BoxAnswer::Ok;
}
