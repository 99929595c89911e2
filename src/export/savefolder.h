#pragma once

#include <QString>

// Where the save dialogs of one run open: in the folder of the last file this run saved, else
// in the home folder, whichever folder the program was started from. Never stored: every run
// starts at home. The dialogs still offer their own file names.
class SaveFolder
{
public:
    // The folder the next save dialog opens in; home again when the last one is gone.
    QString folder() const;
    // `filePath` was written whole: the next dialog opens in its folder.
    void saved(const QString &filePath);

private:
    QString lastFolder;
};
