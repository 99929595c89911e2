#include "savelog.h"

#include "logfile.h"
#include "platform/busystate.h"
#include "platform/messageboxes.h"
#include "platform/savefiledialog.h"

void saveOutputAsLog(QWidget *window, const QString &paneText, SaveFileDialog &dialog,
                     MessageBoxes &boxes, BusyState &busy)
{
    saveOutputAsLog(window, paneText, QDateTime::currentDateTime(), dialog, boxes, busy);
}

void saveOutputAsLog(QWidget *window, const QString &paneText, const QDateTime &startedAt,
                     SaveFileDialog &dialog, MessageBoxes &boxes, BusyState &busy)
{
    const QStringList buffer = LogFile::saveBuffer(LogFile::timestamp(startedAt), paneText);
    const QString fileName = getFileName(window, dialog, LogFile::offeredName());
    if (!fileName.isEmpty())
        saveFileAs(window, fileName, buffer, boxes, busy);
}

QString getFileName(QWidget *window, SaveFileDialog &dialog, const QString &offeredName)
{
    return dialog.askSavePath(window, offeredName);
}

bool saveFileAs(QWidget *window, const QString &fileName, const QStringList &buffer,
                MessageBoxes &boxes, BusyState &busy)
{
    QString error;
    busy.setBusy(true);
    const bool saved = LogFile::write(fileName, buffer, &error);
    busy.setBusy(false);
    if (!saved)
        boxes.show(window, error, BoxStyle::Exclamation, applicationTitle());
    return saved;
}
