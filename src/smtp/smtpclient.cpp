#include "smtpclient.h"

#include "rfc5322date.h"

#include <QDateTime>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An address goes into MAIL FROM or RCPT TO as it stands, so a line break or other control
// character in it would end the command early and start another.
bool isSafeAddress(const QString &address)
{
    return !address.isEmpty() && std::none_of(address.cbegin(), address.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
               || c.category() == QChar::Separator_Paragraph;
    });
}

} // namespace

// Cancelling has to reach a libcurl call that is blocked waiting for the server, including the
// polite QUIT that closing a handle sends. libcurl opens and closes its sockets through us, so
// cancel() can shut down the ones still open and every wait on them ends at once. Sockets are
// closed under the same lock, so a number is never shut down after it has been reused.
class SmtpClient::Cancellation
{
public:
    bool isCancelled() const { return cancelled.load(); }

    void cancel()
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        for (curl_socket_t socket : sockets)
            ::shutdown(socket, SHUT_RDWR);
    }

    static curl_socket_t onOpen(void *user, curlsocktype, curl_sockaddr *address)
    {
        auto *self = static_cast<Cancellation *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->cancelled)
            return CURL_SOCKET_BAD;
        const curl_socket_t socket =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket != CURL_SOCKET_BAD)
            self->sockets.push_back(socket);
        return socket;
    }

    static int onClose(void *user, curl_socket_t socket)
    {
        auto *self = static_cast<Cancellation *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->sockets.erase(std::remove(self->sockets.begin(), self->sockets.end(), socket),
                            self->sockets.end());
        return ::close(socket);
    }

private:
    std::mutex mutex;
    std::vector<curl_socket_t> sockets;
    std::atomic_bool cancelled {false};
};

// One libcurl easy handle with the settings every exchange with the server shares, and what
// the callbacks learn while it runs.
class SmtpClient::Transfer
{
public:
    Transfer(const SmtpClient &client)
        : handle(curl_easy_init()), cancellation(*client.cancellation)
    {
        errorBuffer[0] = '\0';
        QUrl url;
        url.setScheme(QStringLiteral("smtp"));
        url.setHost(client.host);
        url.setPort(client.port);
        urlText = url.toEncoded();

        curl_easy_setopt(handle, CURLOPT_URL, urlText.constData());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp");
        curl_easy_setopt(handle, CURLOPT_USE_SSL,
                         client.startTls ? long(CURLUSESSL_TRY) : long(CURLUSESSL_NONE));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(client.timeout.count()));
        curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(client.timeout.count()));
        // No signals: libcurl runs on a worker thread of a GUI program.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &Cancellation::onOpen);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &cancellation);
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &Cancellation::onClose);
        curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &cancellation);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        // The debug callback is where libcurl shows the server's replies; keeping them lets a
        // refusal be reported in the server's own words.
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &Transfer::onDebug);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
    }

    ~Transfer()
    {
        // Closing the handle ends the session politely (QUIT) if it is still open.
        if (handle)
            curl_easy_cleanup(handle);
        if (recipients)
            curl_slist_free_all(recipients);
    }

    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    bool isValid() const { return handle != nullptr; }

    bool openSessionOnly()
    {
        curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
        return perform();
    }

    bool send(const QString &from, const QString &to, const QByteArray &data)
    {
        senderText = from.toUtf8();
        recipients = curl_slist_append(nullptr, to.toUtf8().constData());
        upload = data;
        curl_easy_setopt(handle, CURLOPT_MAIL_FROM, senderText.constData());
        curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, &Transfer::onRead);
        curl_easy_setopt(handle, CURLOPT_READDATA, this);
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.size()));
        return perform();
    }

    // The server's last reply when it refused something, else what went wrong underneath.
    QString failureText() const
    {
        if (cancellation.isCancelled())
            return plainReason(CURLE_ABORTED_BY_CALLBACK);
        if (!lastRefusal.isEmpty())
            return QString::fromUtf8(lastRefusal);
        const QString detail =
            QString::fromUtf8(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result));
        return QStringLiteral("%1 (%2)").arg(plainReason(result), detail);
    }

private:
    bool perform()
    {
        result = curl_easy_perform(handle);
        return result == CURLE_OK;
    }

    static QString plainReason(CURLcode code)
    {
        switch (code) {
        case CURLE_ABORTED_BY_CALLBACK:
            return tr("The mail transfer was cancelled.");
        case CURLE_OPERATION_TIMEDOUT:
            return tr("The mail server did not answer in time.");
        case CURLE_COULDNT_RESOLVE_HOST:
            return tr("The mail server's name could not be found.");
        case CURLE_COULDNT_CONNECT:
            return tr("The mail server could not be reached.");
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
            return tr("The connection to the mail server was lost.");
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return tr("A secure connection to the mail server could not be made.");
        default:
            return tr("The mail server could not take the message.");
        }
    }

    static int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Transfer *>(user)->cancellation.isCancelled() ? 1 : 0;
    }

    static int onDebug(CURL *, curl_infotype type, char *text, size_t size, void *user)
    {
        if (type != CURLINFO_HEADER_IN)
            return 0;
        // Each call brings one reply line. A refusal (4xx, 5xx) is kept: libcurl still says
        // QUIT after it, and the server's goodbye must not hide the reason.
        const QByteArray line = QByteArray(text, qsizetype(size)).trimmed();
        if (line.startsWith('4') || line.startsWith('5'))
            static_cast<Transfer *>(user)->lastRefusal = line;
        return 0;
    }

    static size_t onRead(char *buffer, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Transfer *>(user);
        const size_t room = size * count;
        const size_t left = size_t(self->upload.size()) - self->uploaded;
        const size_t n = std::min(room, left);
        std::memcpy(buffer, self->upload.constData() + self->uploaded, n);
        self->uploaded += n;
        return n;
    }

    CURL *handle;
    Cancellation &cancellation;
    QByteArray urlText;
    QByteArray senderText;
    curl_slist *recipients = nullptr;
    QByteArray upload;
    size_t uploaded = 0;
    QByteArray lastRefusal;
    CURLcode result = CURLE_OK;
    char errorBuffer[CURL_ERROR_SIZE];
};

SmtpClient::SmtpClient() : cancellation(std::make_unique<Cancellation>())
{
    initialiseCurlOnce();
}

SmtpClient::~SmtpClient() = default;

void SmtpClient::setStartTlsWhenOffered(bool on)
{
    startTls = on;
}

void SmtpClient::setServerHost(const QString &serverHost)
{
    host = serverHost;
}

void SmtpClient::setServerPort(quint16 serverPort)
{
    port = serverPort;
}

void SmtpClient::setTimeout(std::chrono::seconds newTimeout)
{
    timeout = std::max(std::chrono::seconds(1), newTimeout);
}

void SmtpClient::connectToServer()
{
    disconnectFromServer();
    error.clear();
    session = std::make_unique<Transfer>(*this);
    if (!session->isValid()) {
        error = tr("The mail transfer could not be set up.");
        session.reset();
        return;
    }
    connected = session->openSessionOnly();
    if (!connected) {
        error = session->failureText();
        session.reset();
    }
}

bool SmtpClient::isConnected() const
{
    return connected;
}

void SmtpClient::setSender(const QString &address)
{
    sender = address;
}

void SmtpClient::newMessage()
{
    recipient.clear();
    message.clear();
    dataLength = 0;
}

void SmtpClient::setRecipient(const QString &address)
{
    recipient = address;
}

QString SmtpClient::dateText() const
{
    return rfc5322Date(QDateTime::currentDateTime());
}

void SmtpClient::setDataLength(int characters)
{
    dataLength = std::max(0, characters);
}

void SmtpClient::setData(const QString &text)
{
    message += text.left(dataLength);
}

QByteArray SmtpClient::messageData() const
{
    // Encoded whole, so that a character whose two code units were written in different pieces
    // reaches the server as itself.
    return message.toUtf8();
}

bool SmtpClient::endMessage()
{
    error.clear();
    if (!connected) {
        error = tr("There is no connection to the mail server.");
        return false;
    }
    if (!isSafeAddress(sender)) {
        error = tr("The sender's address is not one a mail server can take.");
        return false;
    }
    if (!isSafeAddress(recipient)) {
        error = tr("The recipient's address is not one a mail server can take.");
        return false;
    }
    // The message goes out on a session of its own; the one that proved the server reachable
    // has served its purpose and is closed first, so the server never sees two at once.
    session.reset();
    delivery = std::make_unique<Transfer>(*this);
    if (!delivery->isValid()) {
        error = tr("The mail transfer could not be set up.");
        delivery.reset();
        connected = false;
        return false;
    }
    const bool sent = delivery->send(sender, recipient, messageData());
    if (!sent) {
        error = delivery->failureText();
        delivery.reset();
        connected = false;
    }
    return sent;
}

void SmtpClient::disconnectFromServer()
{
    session.reset();
    delivery.reset();
    connected = false;
}

QString SmtpClient::errorText() const
{
    return error;
}

void SmtpClient::cancel()
{
    cancellation->cancel();
}
