#pragma once

#include "gui/savefiledialog.h"

#include <QString>
#include <QStringList>

// Picks the path a test names instead of asking a person.
struct ChosenPath final : SaveFileDialog
{
    QString askSavePath(QWidget *, const QString &folder, const QString &offered) override
    {
        folders << folder;
        offeredNames << offered;
        return path;
    }
    QString path;
    QStringList folders;
    QStringList offeredNames;
};
