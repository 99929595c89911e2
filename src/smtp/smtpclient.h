#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <memory>

// Delivers one mail message over SMTP through libcurl.
//
// Every call that talks to the server blocks until the server has answered or the time-out
// has passed, so the object belongs on a worker thread, never on the GUI thread.
// The message is written in pieces, each a length followed by its text, and goes to the server
// as one upload when the message is ended; libcurl then conducts the SMTP dialogue, dot-stuffs
// lines that start with "." and marks the end of the data. The connection is tried on its own
// first (greeting, EHLO and STARTTLS), so an unreachable server is known before any part of the
// message has been sent.
class SmtpClient
{
    Q_DECLARE_TR_FUNCTIONS(SmtpClient)

public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    // On: the session switches to TLS whenever the server offers STARTTLS, with the server's
    // certificate checked. Off: the session stays in the clear. On by default.
    void setStartTlsWhenOffered(bool on);
    void setServerHost(const QString &host);
    void setServerPort(quint16 port);
    // How long the server may take to accept the connection and to answer each command.
    void setTimeout(std::chrono::seconds timeout);

    // Opens a session with the server: greeting, EHLO and, if offered, STARTTLS. The outcome is
    // read with isConnected(); on failure errorText() says why.
    void connectToServer();
    bool isConnected() const;

    void setSender(const QString &address);
    // Begins a message from the sender last set: recipients and data written before are dropped.
    void newMessage();
    void setRecipient(const QString &address);
    // The current local time as a mail "Date:" value.
    QString dateText() const;

    // Data is written as a length in characters followed by the text; at most that many
    // characters of the text join the message. The message goes to the server as UTF-8.
    void setDataLength(int characters);
    void setData(const QString &text);
    // The message so far, as it will be handed to the server.
    QByteArray messageData() const;

    // Hands the message to the server. False when the server refused the sender, the recipient
    // or the message, or the connection failed; errorText() then gives the server's reason.
    bool endMessage();
    void disconnectFromServer();

    // Why the last connect or end of message failed, as the server put it when it answered.
    QString errorText() const;

    // May be called from any thread: the operation under way gives up at once, its connection
    // cut rather than closed politely, and every later one fails.
    void cancel();

private:
    class Transfer;
    class Cancellation;

    bool startTls = true;
    QString host;
    quint16 port = 25;
    std::chrono::seconds timeout {30};
    QString sender;
    QString recipient;
    int dataLength = 0;
    QString message; // the data written so far, turned into UTF-8 only when it is sent
    QString error;
    bool connected = false;
    std::unique_ptr<Cancellation> cancellation;
    std::unique_ptr<Transfer> session;
    std::unique_ptr<Transfer> delivery;
};
