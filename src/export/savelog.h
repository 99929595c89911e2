#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class BusyState;
class LogWriter;
class SaveFileDialog;
class QWidget;

// "Save As...": the output pane behind the log header, into a file the user picks. The date,
// the time and the pane are taken when the command starts, before the dialog opens. Cancel
// writes nothing and shows nothing. The file is written off the GUI thread: the function
// returns once the write has started, with the window busy until it has ended. Returns the
// write under way (see saveFileAs), or nullptr when the user cancelled or the window is
// already writing a log, in which case no dialog is shown either.
LogWriter *saveOutputAsLog(QWidget *window, const QString &paneText, SaveFileDialog &dialog,
                           BusyState &busy);

// The same with the moment of the start given, for callers that already know it.
LogWriter *saveOutputAsLog(QWidget *window, const QString &paneText, const QDateTime &startedAt,
                           SaveFileDialog &dialog, BusyState &busy);

// Runs the save dialog offering `offeredName`; the chosen full path, or empty on cancel.
QString getFileName(QWidget *window, SaveFileDialog &dialog, const QString &offeredName);

// Starts writing the buffer and a line end over `fileName`, with the window busy until the
// write has ended. A failure leaves any earlier file intact and comes out as the write's
// failed() signal, for the caller to show. The returned write belongs to `window` (to itself
// when there is no window) and deletes itself after its finished() signal. Refused, returning
// nullptr, while the window is writing a log already.
LogWriter *saveFileAs(QWidget *window, const QString &fileName, const QStringList &buffer,
                      BusyState &busy);

// Whether a log write started for `window` is still running.
bool isWritingLog(const QWidget *window);
