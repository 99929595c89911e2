#pragma once

#include <QString>

class MessageBoxes;
class QWidget;

// Seam for the save-file dialog, so that tests can pick a path instead of a person.
class SaveFileDialog
{
public:
    virtual ~SaveFileDialog() = default;

    // Opens in `folder` offering `offeredName` and returns the full path the user chose, or an
    // empty text when the user cancelled.
    virtual QString askSavePath(QWidget *parent, const QString &folder,
                                const QString &offeredName) = 0;
};

// Why a path chosen for saving cannot be used (its folder is missing or cannot be written,
// the file is read-only), or an empty text when it can.
QString savePathProblem(const QString &path);

// The real thing: a QFileDialog in save mode that asks before it overwrites a file. A path
// whose folder does not exist, or that cannot be written, is refused with a message and the
// dialog opens again on it.
class QtSaveFileDialog final : public SaveFileDialog
{
public:
    explicit QtSaveFileDialog(MessageBoxes &messageBoxes);

    QString askSavePath(QWidget *parent, const QString &folder,
                        const QString &offeredName) override;

private:
    MessageBoxes &boxes;
};
