#include "scriptedmessageboxes.h"

BoxAnswer ScriptedMessageBoxes::show(QWidget *parent, const QString &text, BoxStyle style,
                                     const QString &title)
{
    shown.append({text, style, title, parent});
    if (!answers.isEmpty())
        return answers.takeFirst();
    return style == BoxStyle::Question ? BoxAnswer::Yes : BoxAnswer::Ok;
}
