/*
 * Takes the pane's text to a log file: the lines are built, a path is asked for, and a LogWriter
 * is started and handed back. The RunningLogWrite passed along is the shared state that admits one
 * write at a time.
 */
#include "savelog.h"

#include "gui/savefiledialog.h"
#include "logfile.h"
#include "logwriter.h"
#include "savefolder.h"

#include <QWidget>

LogWriter *saveOutputAsLog(QWidget *window, RunningLogWrite &running, const QString &paneText,
                           SaveFileDialog &dialog, SaveFolder &folder, BusyState &busy)
{
    return saveOutputAsLog(window, running, paneText, QDateTime::currentDateTime(), dialog, folder,
                           busy);
}

LogWriter *saveOutputAsLog(QWidget *window, RunningLogWrite &running, const QString &paneText,
                           const QDateTime &startedAt, SaveFileDialog &dialog, SaveFolder &folder,
                           BusyState &busy)
{
    // Asking for a file that could not be written now would only waste the user's choice.
    if (running.isWriting())
        return nullptr;
    const QStringList buffer = LogFile::saveBuffer(LogFile::timestamp(startedAt), paneText);
    const QString fileName = getFileName(window, dialog, folder.folder(), LogFile::offeredName());
    if (fileName.isEmpty())
        return nullptr;
    // `running` is checked again in there: a dialog can run an event loop in which another save
    // starts, and then nullptr comes back.
    LogWriter *writer = saveFileAs(window, running, fileName, buffer, busy);
    // The folder outlives the write: both belong to the window.
    if (writer) {
        // The writer is also the context object, so the connection ends with it.
        QObject::connect(writer, &LogWriter::finished, writer, [&folder, fileName](bool saved) {
            if (saved)
                folder.saved(fileName);
        });
    }
    return writer;
}

QString getFileName(QWidget *window, SaveFileDialog &dialog, const QString &folder,
                    const QString &offeredName)
{
    return dialog.askSavePath(window, folder, offeredName);
}

LogWriter *saveFileAs(QWidget *window, RunningLogWrite &running, const QString &fileName,
                      const QStringList &buffer, BusyState &busy)
{
    if (running.isWriting())
        return nullptr;
    auto *writer = new LogWriter(busy, window);
    // deleteLater waits for the event loop, so slots connected to finished() after this one still
    // get a live writer.
    QObject::connect(writer, &LogWriter::finished, writer, &QObject::deleteLater);
    writer->write(fileName, buffer);
    // Kept in a QPointer, which turns null when the writer is deleted, so isWriting() is false
    // from then on.
    running.setWriter(writer);
    return writer;
}
