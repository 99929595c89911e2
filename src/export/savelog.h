#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class BusyState;
class MessageBoxes;
class SaveFileDialog;
class QWidget;

// "Save As...": the output pane behind the log header, into a file the user picks. The date,
// the time and the pane are taken when the command starts, before the dialog opens. Cancel
// writes nothing and shows nothing.
void saveOutputAsLog(QWidget *window, const QString &paneText, SaveFileDialog &dialog,
                     MessageBoxes &boxes, BusyState &busy);

// The same with the moment of the start given, for callers that already know it.
void saveOutputAsLog(QWidget *window, const QString &paneText, const QDateTime &startedAt,
                     SaveFileDialog &dialog, MessageBoxes &boxes, BusyState &busy);

// Runs the save dialog offering `offeredName`; the chosen full path, or empty on cancel.
QString getFileName(QWidget *window, SaveFileDialog &dialog, const QString &offeredName);

// Writes the buffer and a line end over `fileName`, with the window busy meanwhile. A failure
// leaves any earlier file intact and is shown in one exclamation box naming the reason.
bool saveFileAs(QWidget *window, const QString &fileName, const QStringList &buffer,
                MessageBoxes &boxes, BusyState &busy);
