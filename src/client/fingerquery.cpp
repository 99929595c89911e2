#include "fingerquery.h"

#include "querytext.h"

#include "platform/clientsocket.h"
#include "platform/socketerrors.h"
#include "platform/trimblanks.h"

FingerQuery::FingerQuery(ClientSocket *socket, QObject *parent)
    : QObject(parent), socket(socket)
{
    connect(socket, &ClientSocket::connected, this, &FingerQuery::sendQuery);
    connect(socket, &ClientSocket::dataArrival, this, &FingerQuery::receive);
    connect(socket, &ClientSocket::errorOccurred, this,
            [this](int code, const QString &) { fail(code); });
    connect(socket, &ClientSocket::timedOut, this, &FingerQuery::timeOut);
    connect(socket, &ClientSocket::disconnected, this, &FingerQuery::endOfAnswer);
}

void FingerQuery::start(Kind kind, const QString &host, const QString &user, quint16 port)
{
    fingerHost = host;
    fingerUser = user;
    decoder = AnswerDecoder();
    received = 0;
    running = true;

    emit statusChanged(QStringLiteral("Connecting to ") + fingerHost);
    socket->setLocalPort(0);
    socket->setBufferSize(4096);
    socket->setRemoteHost(kind == Kind::Short ? trimBlanks(fingerHost) : fingerHost);
    socket->setRemotePort(port);
    socket->connectToRemote();
}

void FingerQuery::sendQuery()
{
    socket->send(queryLine(fingerUser));
    const QString name = socket->remoteHostName();
    emit statusChanged(QStringLiteral("Connected to ")
                       + (name.isEmpty() ? socket->remoteHostAddress() : name));
}

void FingerQuery::receive(qint64 byteCount)
{
    if (!running)
        return;
    const qint64 room = answerLimit - received;
    QByteArray bytes = socket->receive(byteCount);
    const bool overLimit = bytes.size() > room;
    if (overLimit)
        bytes.truncate(room);
    received += bytes.size();
    show(decoder.decode(bytes));
    if (overLimit) {
        show(decoder.flush());
        finish(QStringLiteral("Answer from %1 cut after %2 bytes")
                   .arg(fingerHost).arg(answerLimit));
    }
}

void FingerQuery::show(const QString &text)
{
    if (!text.isEmpty())
        emit textArrived(applyLineEndRule(text));
}

void FingerQuery::fail(int code)
{
    if (!running)
        return;
    finish((code == SocketError::TimedOut ? QStringLiteral("Timed out trying to connect to ")
                                          : QStringLiteral("Error trying to connect to "))
           + fingerHost);
}

void FingerQuery::timeOut()
{
    if (running)
        finish(QStringLiteral("Timed out trying to connect to ") + fingerHost);
}

void FingerQuery::endOfAnswer()
{
    if (!running)
        return;
    show(decoder.flush());
    finish(QStringLiteral("Finger Wumble Finger Client 1.0"));
}

void FingerQuery::cancel()
{
    if (running)
        finish(QStringLiteral("Finger to ") + fingerHost + QStringLiteral(" cancelled"));
}

void FingerQuery::finish(const QString &status)
{
    show(decoder.flush()); // however the answer ends, every byte that arrived is shown
    running = false;
    emit statusChanged(status);
    socket->close();
    emit finished();
}
