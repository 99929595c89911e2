/*
 * Runs a save in a fixed order: refuse if a write is under way, build the buffer, ask for a path,
 * then start the writer. An empty path from the dialog ends the command before a LogWriter exists.
 */
#include "savelog.h"

#include "gui/savefiledialog.h"
#include "logfile.h"
#include "logwriter.h"

#include <QWidget>

LogWriter *saveOutputAsLog(QWidget *window, RunningLogWrite &running, const QString &paneText,
                           SaveFileDialog &dialog, BusyState &busy)
{
    return saveOutputAsLog(window, running, paneText, QDateTime::currentDateTime(), dialog, busy);
}

LogWriter *saveOutputAsLog(QWidget *window, RunningLogWrite &running, const QString &paneText,
                           const QDateTime &startedAt, SaveFileDialog &dialog, BusyState &busy)
{
    // Asking for a file that could not be written now would only waste the user's choice.
    if (running.isWriting())
        return nullptr;
    const QStringList buffer = LogFile::saveBuffer(LogFile::timestamp(startedAt), paneText);
    const QString fileName = getFileName(window, dialog, LogFile::offeredName());
    if (fileName.isEmpty())
        return nullptr;
    return saveFileAs(window, running, fileName, buffer, busy);
}

QString getFileName(QWidget *window, SaveFileDialog &dialog, const QString &offeredName)
{
    return dialog.askSavePath(window, offeredName);
}

LogWriter *saveFileAs(QWidget *window, RunningLogWrite &running, const QString &fileName,
                      const QStringList &buffer, BusyState &busy)
{
    // Checked again because the dialog runs its own event loop, in which another save may have
    // started since the first check, and because callers can come here directly.
    if (running.isWriting())
        return nullptr;
    auto *writer = new LogWriter(busy, window);
    // Connected before write() so that no finish can be missed; once the writer is deleted, the
    // QPointer in `running` reads null.
    QObject::connect(writer, &LogWriter::finished, writer, &QObject::deleteLater);
    writer->write(fileName, buffer);
    running.setWriter(writer);
    return writer;
}
