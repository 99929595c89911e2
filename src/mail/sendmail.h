#pragma once

#include "maildelivery.h"
#include "mailserver.h"
#include "smtp/smtpclient.h"

#include <QObject>

class QThread;

// Sends one feedback mail on a worker thread, so the event loop runs on meanwhile (the finger
// server keeps answering callers), and reports through failed() when the message did not go
// out, for the form to tell the user.
class SendMail : public QObject
{
    Q_OBJECT

public:
    explicit SendMail(const MailServer &mailServer, QObject *parent = nullptr);
    // A send still under way is cancelled: its connection is cut and the worker ends at once.
    ~SendMail() override;

    // Starts sending; ignored while a send is under way.
    void start(const QString &recipient, const QString &sender, const QString &subject,
               const QString &body);
    bool isRunning() const;

signals:
    // The exchange with the server is over; failed(), if it failed, and finished() follow.
    void transactionEnded();
    // The message did not go out; `message` tells the user why, `details` (which may be empty)
    // what a curious user or a report needs beside it.
    void failed(const QString &message, const QString &details);
    void finished(bool delivered);

private:
    void onWorkerFinished();

    MailServer server;
    SmtpClient client;
    MailOutcome outcome;
    QThread *worker = nullptr;
};
