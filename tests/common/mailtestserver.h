#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server for the mail tests: Debian's aiosmtpd on a free loopback port, run with
// one of the handlers of tests/mail/smtpcapture.py, which writes each message it accepts into
// a temporary folder exactly as received.
class MailTestServer
{
public:
    // handler: Capture, RefuseRecipients, RefuseSenders, HoldData or DropInData. With
    // offerStartTls the server offers STARTTLS, with a self-signed certificate made for the
    // run, and takes no mail before the session is secured.
    explicit MailTestServer(const QString &handler = QStringLiteral("Capture"),
                            bool offerStartTls = false);
    ~MailTestServer();
    MailTestServer(const MailTestServer &) = delete;
    MailTestServer &operator=(const MailTestServer &) = delete;

    // Starts the server and returns once it accepts connections; false (see errorString) if
    // it does not within a few seconds.
    bool start();
    quint16 port() const { return serverPort; }
    QString errorString() const { return error; }

    // The messages accepted so far, oldest first, as the server received them.
    QList<QByteArray> messages() const;
    // MAIL FROM, then each RCPT TO, of the message at that index.
    QStringList envelope(int index) const;
    // Lets a HoldData server answer the messages it is holding.
    void release();

    // A loopback port that nothing listens on at the moment of asking.
    static quint16 unusedPort();

private:
    bool makeCertificate(QStringList *arguments);

    QString handler;
    bool offerStartTls;
    QTemporaryDir folder;
    QProcess process;
    quint16 serverPort = 0;
    QString error;
};
