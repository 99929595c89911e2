#include "sendmail.h"

#include <QPointer>
#include <QThread>

SendMail::SendMail(const MailServer &mailServer, QObject *parent)
    : QObject(parent), server(mailServer)
{}

SendMail::~SendMail()
{
    if (worker) {
        client.cancel();
        worker->wait();
        delete worker;
    }
}

void SendMail::start(const QString &recipient, const QString &sender, const QString &subject,
                     const QString &body)
{
    if (worker)
        return;
    // The worker alone touches the client and the outcome until it has finished.
    worker = QThread::create([this, recipient, sender, subject, body] {
        outcome = deliverMail(client, server, recipient, sender, subject, body);
    });
    connect(worker, &QThread::finished, this, &SendMail::onWorkerFinished);
    worker->start();
}

bool SendMail::isRunning() const
{
    return worker != nullptr;
}

void SendMail::onWorkerFinished()
{
    // finished is emitted from the worker just before it ends: let it end, then drop it.
    worker->wait();
    delete worker;
    worker = nullptr;

    // The form shows a failure in a modal box; the sender must not be used once it is gone.
    const QPointer<SendMail> alive(this);
    emit transactionEnded();
    const bool delivered = outcome.result == MailOutcome::Result::Delivered;
    if (alive && !delivered)
        emit failed(mailFailureText(outcome), mailFailureDetails(outcome, server));
    if (alive)
        emit finished(delivered);
}
