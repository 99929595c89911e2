#pragma once

#include "maildelivery.h"
#include "mailserver.h"
#include "platform/smtpclient.h"

#include <QObject>
#include <QPointer>

class MessageBoxes;
class QThread;
class QWidget;

// Sends one feedback mail on a worker thread, so the event loop runs on meanwhile (the finger
// server keeps answering callers), and tells the user when the message did not go out.
class SendMail : public QObject
{
    Q_OBJECT

public:
    // Failure reports are shown over boxParent.
    SendMail(const MailServer &server, MessageBoxes &boxes, QWidget *boxParent,
             QObject *parent = nullptr);
    // A send still under way is cancelled: its connection is cut and the worker ends at once.
    ~SendMail() override;

    // Starts sending; ignored while a send is under way.
    void start(const QString &recipient, const QString &sender, const QString &subject,
               const QString &body);
    bool isRunning() const;

signals:
    // The exchange with the server is over; a failure report, if any, follows.
    void transactionEnded();
    // After any failure report has been answered.
    void finished(bool delivered);

private:
    void onWorkerFinished();

    MailServer server;
    MessageBoxes &boxes;
    QPointer<QWidget> boxParent;
    SmtpClient client;
    MailOutcome outcome;
    QThread *worker = nullptr;
};
