#pragma once

#include <QString>

// The single text of the main window's status bar; every setting replaces the whole text.
class StatusLine
{
public:
    virtual ~StatusLine() = default;
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString &text) = 0;
};
