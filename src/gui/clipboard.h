#pragma once

#include <QString>

// Seam for the system clipboard, holding plain text only.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void clear() = 0;
    virtual void setText(const QString &text) = 0;
    virtual bool hasText() const = 0;
    virtual QString text() const = 0;
};

// The desktop clipboard through QGuiApplication::clipboard().
class SystemClipboard final : public Clipboard
{
public:
    void clear() override;
    void setText(const QString &text) override;
    bool hasText() const override;
    QString text() const override;
};
