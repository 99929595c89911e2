#pragma once

#include "gui/messageboxes.h"

// Stands in for the message boxes of a benchmark: shows nothing, answers OK and counts, so a
// benchmark can tell that no box would have stopped a user.
class CountingBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(QWidget *parent, const QString &text, BoxStyle style, const QString &title,
                   const QString &details) override;

    int shown = 0;
};
