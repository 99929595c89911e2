#include "scriptedmessageboxes.h"

BoxAnswer ScriptedMessageBoxes::show(QWidget *, const QString &text, BoxStyle style,
                                     const QString &title)
{
    shown.append({text, style, title});
    if (!answers.isEmpty())
        return answers.takeFirst();
    return style == BoxStyle::Question ? BoxAnswer::Yes : BoxAnswer::Ok;
}
