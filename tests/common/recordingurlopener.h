#pragma once

#include "gui/urlopener.h"

#include <QList>
#include <QUrl>

// Keeps the addresses handed to it instead of opening a browser.
class RecordingUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override { opened << url; }
    QList<QUrl> opened;
};
