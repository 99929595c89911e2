#include "sendmail.h"

#include "platform/messageboxes.h"

#include <QThread>
#include <QWidget>

SendMail::SendMail(const MailServer &server, MessageBoxes &boxes, QWidget *boxParent,
                   QObject *parent)
    : QObject(parent)
    , server(server)
    , boxes(boxes)
    , boxParent(boxParent)
{
}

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

    emit transactionEnded();
    const bool delivered = outcome.result == MailOutcome::Result::Delivered;
    if (!delivered)
        boxes.show(boxParent, mailFailureText(outcome), BoxStyle::Warning);
    emit finished(delivered);
}
