/*
 * Asks for a path to save to, again and again, until savePathProblem() finds nothing wrong or the
 * user cancels. Each refused path is explained in a message box and becomes the next proposal. The
 * check only looks at the file system, so its answer holds for that moment and a later write can
 * still fail.
 */
#include "savefiledialog.h"

#include "messageboxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString savePathProblem(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    const QFileInfo folderInfo(file.absolutePath());
    // Tested first, as a missing folder would fail isDir() and isWritable() too and get the wrong
    // message.
    if (!folderInfo.exists())
        return QCoreApplication::translate("SaveFileDialog", "The folder \"%1\" does not exist.")
            .arg(folder);
    if (!folderInfo.isDir())
        return QCoreApplication::translate("SaveFileDialog", "\"%1\" is not a folder.").arg(folder);
    if (file.isDir())
        return QCoreApplication::translate("SaveFileDialog", "\"%1\" is a folder.")
            .arg(QDir::toNativeSeparators(path));
    // QFileInfo calls a missing file not writable, so without exists() every new name would be
    // refused as read-only.
    if (file.exists() && !file.isWritable())
        return QCoreApplication::translate("SaveFileDialog", "The file \"%1\" is read-only.")
            .arg(QDir::toNativeSeparators(path));
    // The file is replaced through a new file beside it, so the folder must take new files.
    if (!folderInfo.isWritable())
        return QCoreApplication::translate("SaveFileDialog", "The folder \"%1\" cannot be written.")
            .arg(folder);
    return QString();
}

QtSaveFileDialog::QtSaveFileDialog(MessageBoxes &messageBoxes) : boxes(messageBoxes) {}

QString QtSaveFileDialog::askSavePath(QWidget *parent, const QString &folder,
                                      const QString &offeredName)
{
    QString proposal = QDir(folder).filePath(offeredName);
    for (;;) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Given a full path, this sets the dialog's folder as well as the file name.
        dialog.selectFile(proposal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();

        const QString path = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
        const QString problem = savePathProblem(path);
        if (problem.isEmpty())
            return path;
        boxes.show(parent, problem, BoxStyle::Warning);
        proposal = path;
    }
}
