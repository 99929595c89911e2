#include "urlopener.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopUrlOpener::openUrl(const QUrl &url)
{
    // The launcher is started detached, so this returns at once; its result is ignored on
    // purpose (see the interface).
    QDesktopServices::openUrl(url);
}
