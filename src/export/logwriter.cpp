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

LogWriter::LogWriter(BusyState &busy, QObject *parent, WriteFunction write)
    : QObject(parent), m_busy(busy),
      m_write(write ? std::move(write) : WriteFunction(&LogFile::write))
{}

LogWriter::~LogWriter()
{
    // The thread is our child; it must have ended before it is deleted. The busy state is not
    // touched here: its owner may already be gone.
    if (m_thread)
        m_thread->wait();
}

bool LogWriter::write(const QString &fileName, const QStringList &pieces)
{
    if (isWriting())
        return false;

    auto outcome = std::make_shared<Outcome>();
    m_outcome = outcome;
    m_thread = QThread::create([outcome, write = m_write, fileName, pieces]() mutable {
        // Held here rather than by the thread object, so a large pane whose last holder this
        // is gets freed on this thread, not on the GUI thread.
        const QStringList buffer = std::move(pieces);
        outcome->saved = write(fileName, buffer, &outcome->error);
    });
    m_thread->setParent(this);
    m_thread->setObjectName(QStringLiteral("log writer"));
    connect(m_thread, &QThread::finished, this, &LogWriter::writeEnded);

    m_busy.setBusy(true);
    m_thread->start();
    if (!m_thread->isRunning() && !m_thread->isFinished()) {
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
    return m_thread != nullptr;
}

void LogWriter::writeEnded()
{
    if (!m_thread)
        return;
    // The thread has run its last line of our code; Qt lets it wind down before deleting it.
    m_thread->deleteLater();
    m_thread = nullptr;
    const std::shared_ptr<Outcome> outcome = std::move(m_outcome);

    m_busy.setBusy(false);
    // The owner may show the failure in a modal box, and the writer may go while it is open.
    const QPointer<LogWriter> alive(this);
    if (!outcome->saved)
        emit failed(outcome->error);
    if (alive)
        emit finished(outcome->saved);
}
