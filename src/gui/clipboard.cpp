/*
 * Forwards each call to Qt's application-wide clipboard and keeps no copy, so another program may
 * change the content between hasText() and text().
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void SystemClipboard::clear()
{
    QGuiApplication::clipboard()->clear();
}

void SystemClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool SystemClipboard::hasText() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

QString SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}
