/*
 * Checks the remembered folder again on each request, so one deleted meanwhile is passed over.
 */
#include "savefolder.h"

#include <QDir>
#include <QFileInfo>

QString SaveFolder::folder() const
{
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    return QDir::homePath();
}

void SaveFolder::saved(const QString &filePath)
{
    lastFolder = QFileInfo(filePath).absolutePath();
}
