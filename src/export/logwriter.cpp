#include "logwriter.h"

#include "gui/busystate.h"
#include "logfile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

// Filled in by the worker thread; read on the GUI thread only after the thread has ended.
struct LogWriter::Outcome
{
    bool saved = false;
    QString error;
};

LogWriter::LogWriter(BusyState &busyState, QObject *parent, WriteFunction write)
    : QObject(parent), busy(busyState),
      writeFunction(write ? std::move(write) : WriteFunction(&LogFile::write))
{}

LogWriter::~LogWriter()
{
    // The thread is our child; it must have ended before it is deleted. The busy state is not
    // touched here: its owner may already be gone.
    if (writeThread)
        writeThread->wait();
}

bool LogWriter::write(const QString &fileName, const QStringList &pieces)
{
    if (isWriting())
        return false;

    auto outcome = std::make_shared<Outcome>();
    runningOutcome = outcome;
    writeThread = QThread::create([outcome, write = writeFunction, fileName, pieces]() mutable {
        // Held here rather than by the thread object, so a large pane whose last holder this
        // is gets freed on this thread, not on the GUI thread.
        const QStringList buffer = std::move(pieces);
        outcome->saved = write(fileName, buffer, &outcome->error);
    });
    writeThread->setParent(this);
    writeThread->setObjectName(QStringLiteral("log writer"));
    connect(writeThread, &QThread::finished, this, &LogWriter::writeEnded);

    busy.setBusy(true);
    writeThread->start();
    if (!writeThread->isRunning() && !writeThread->isFinished()) {
        // No thread could be had (the system is out of them): report it like any other
        // failure, from the event loop, so callers see the same order of events.
        const QString shownName = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
        outcome->error =
            tr("Cannot save \"%1\": the system could not start the write.").arg(shownName);
        QMetaObject::invokeMethod(this, &LogWriter::writeEnded, Qt::QueuedConnection);
    }
    return true;
}

bool LogWriter::isWriting() const
{
    return writeThread != nullptr;
}

void LogWriter::writeEnded()
{
    if (!writeThread)
        return;
    // The thread has run its last line of our code; Qt lets it wind down before deleting it.
    writeThread->deleteLater();
    writeThread = nullptr;
    const std::shared_ptr<Outcome> outcome = std::move(runningOutcome);

    busy.setBusy(false);
    // The owner may show the failure in a modal box, and the writer may go while it is open.
    const QPointer<LogWriter> alive(this);
    if (!outcome->saved)
        emit failed(outcome->error);
    if (alive)
        emit finished(outcome->saved);
}
