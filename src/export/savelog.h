#pragma once

#include "logwriter.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

class BusyState;
class SaveFileDialog;
class SaveFolder;
class QWidget;

// The log write a window has under way, if any: the save commands start a write only while
// none runs, as a second one would race the first for the file and the busy pointer.
class RunningLogWrite
{
public:
    bool isWriting() const { return writer && writer->isWriting(); }
    void setWriter(LogWriter *logWriter) { writer = logWriter; }

private:
    QPointer<LogWriter> writer;
};

// "Save As...": the output pane behind the log header, into a file the user picks. The date,
// the time and the pane are taken when the command starts, before the dialog opens, which
// opens in `folder`'s folder; a file written whole moves `folder` to its own. Cancel writes
// nothing and shows nothing. The file is written off the GUI thread: the function returns once
// the write has started, with the window busy until it has ended. Returns the write under way
// (see saveFileAs), or nullptr when the user cancelled or `running` is still writing a log, in
// which case no dialog is shown either.
LogWriter *saveOutputAsLog(QWidget *window, RunningLogWrite &running, const QString &paneText,
                           SaveFileDialog &dialog, SaveFolder &folder, BusyState &busy);

// The same with the moment of the start given, for callers that already know it.
LogWriter *saveOutputAsLog(QWidget *window, RunningLogWrite &running, const QString &paneText,
                           const QDateTime &startedAt, SaveFileDialog &dialog, SaveFolder &folder,
                           BusyState &busy);

// Runs the save dialog in `folder` offering `offeredName`; the chosen full path, or empty on
// cancel.
QString getFileName(QWidget *window, SaveFileDialog &dialog, const QString &folder,
                    const QString &offeredName);

// Starts writing the buffer and a line end over `fileName`, with the window busy until the
// write has ended. A failure leaves any earlier file intact and comes out as the write's
// failed() signal, for the caller to show. The returned write belongs to `window` (to itself
// when there is no window) and deletes itself after its finished() signal; `running` holds it
// while it runs. Refused, returning nullptr, while `running` is writing a log already.
LogWriter *saveFileAs(QWidget *window, RunningLogWrite &running, const QString &fileName,
                      const QStringList &buffer, BusyState &busy);
