#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BusyState;
class MessageBoxes;
class QThread;
class QWidget;

// Writes one log file off the GUI thread, so a large pane on a slow or network disk never
// freezes the window or keeps the server from answering. The window is busy from the start of
// the write until it has ended; a failure is then shown in one exclamation box naming the
// reason. Only one write runs at a time.
class LogWriter : public QObject
{
    Q_OBJECT

public:
    // Does the writing itself, on the worker thread: false with the reason in `error`.
    using WriteFunction = std::function<bool(const QString &fileName, const QStringList &pieces,
                                             QString *error)>;

    // `write` defaults to the atomic log file write.
    LogWriter(MessageBoxes &boxes, BusyState &busy, QWidget *window = nullptr,
              QObject *parent = nullptr, WriteFunction write = {});
    // A write still running is let finish first, so a save the user asked for is never lost
    // half-way when its owner goes away (the program closing meanwhile).
    ~LogWriter() override;

    // Starts writing the pieces and a last line end over `fileName` and returns at once.
    // Refused, doing nothing and returning false, while a write is running.
    bool write(const QString &fileName, const QStringList &pieces);
    bool isWriting() const;

signals:
    // The write has ended, the window is no longer busy, and a failure has been reported.
    void finished(bool saved);

private:
    struct Outcome;

    void writeEnded();

    MessageBoxes &m_boxes;
    BusyState &m_busy;
    QPointer<QWidget> m_window;
    WriteFunction m_write;

    QThread *m_thread = nullptr;
    std::shared_ptr<Outcome> m_outcome;
};
