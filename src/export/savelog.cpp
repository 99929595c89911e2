#include "savelog.h"

#include "gui/savefiledialog.h"
#include "logfile.h"
#include "logwriter.h"

#include <QWidget>

LogWriter *saveOutputAsLog(QWidget *window, const QString &paneText, SaveFileDialog &dialog,
                           BusyState &busy)
{
    return saveOutputAsLog(window, paneText, QDateTime::currentDateTime(), dialog, busy);
}

LogWriter *saveOutputAsLog(QWidget *window, const QString &paneText, const QDateTime &startedAt,
                           SaveFileDialog &dialog, BusyState &busy)
{
    // Asking for a file that could not be written now would only waste the user's choice.
    if (isWritingLog(window))
        return nullptr;
    const QStringList buffer = LogFile::saveBuffer(LogFile::timestamp(startedAt), paneText);
    const QString fileName = getFileName(window, dialog, LogFile::offeredName());
    if (fileName.isEmpty())
        return nullptr;
    return saveFileAs(window, fileName, buffer, busy);
}

QString getFileName(QWidget *window, SaveFileDialog &dialog, const QString &offeredName)
{
    return dialog.askSavePath(window, offeredName);
}

LogWriter *saveFileAs(QWidget *window, const QString &fileName, const QStringList &buffer,
                      BusyState &busy)
{
    if (isWritingLog(window))
        return nullptr;
    auto *writer = new LogWriter(busy, window);
    QObject::connect(writer, &LogWriter::finished, writer, &QObject::deleteLater);
    writer->write(fileName, buffer);
    return writer;
}

bool isWritingLog(const QWidget *window)
{
    if (!window)
        return false;
    const auto writers = window->findChildren<LogWriter *>(QString(), Qt::FindDirectChildrenOnly);
    for (const LogWriter *writer : writers) {
        if (writer->isWriting())
            return true;
    }
    return false;
}
