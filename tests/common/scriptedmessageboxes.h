#pragma once

#include "gui/messageboxes.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// Answers message boxes for a test and remembers what they said; never shows a window.
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    struct Shown
    {
        QString text;
        BoxStyle style;
        QString title;
        QPointer<QWidget> parent; // the window the box stands over
        QString details;
    };

    BoxAnswer show(QWidget *parent, const QString &text, BoxStyle style,
                   const QString &title = QString(), const QString &details = QString()) override;

    QList<Shown> shown;
    // Answers given in turn; when none is queued, OK boxes answer Ok, questions answer Yes and
    // confirmations answer Cancel.
    QList<BoxAnswer> answers;
};
