#include "fingerquery.h"

#include "failurereason.h"
#include "querytext.h"

#include "platform/clientsocket.h"
#include "platform/trimblanks.h"

FingerQuery::FingerQuery(ClientSocket *connection, QObject *parent)
    : QObject(parent), socket(connection)
{
    connect(socket, &ClientSocket::connected, this, &FingerQuery::sendQuery);
    connect(socket, &ClientSocket::readyRead, this, &FingerQuery::readAnswer);
    connect(socket, &ClientSocket::errorOccurred, this,
            [this](SocketError error, const QString &) { fail(error); });
    connect(socket, &ClientSocket::timedOut, this, &FingerQuery::timeOut);
    connect(socket, &ClientSocket::disconnected, this, &FingerQuery::endOfAnswer);
}

void FingerQuery::start(Kind kind, const QString &host, const QString &user, quint16 port)
{
    fingerHost = host;
    fingerUser = user;
    decoder = AnswerDecoder();
    received = 0;
    shownCharacters = 0;
    running = true;

    emit statusChanged(tr("Connecting to %1").arg(fingerHost));
    socket->setReadBufferSize(4096);
    socket->connectToHost(kind == Kind::Short ? trimBlanks(fingerHost) : fingerHost, port);
}

void FingerQuery::sendQuery()
{
    socket->write(queryLine(fingerUser));
    const QString name = socket->peerName();
    emit statusChanged(tr("Connected to %1").arg(name.isEmpty() ? socket->peerAddress() : name));
}

namespace {

// How long an arrival is once the line-end rule has made its final LF a CR LF.
qsizetype shownLength(const QString &arrival)
{
    return arrival.size() + (arrival.endsWith(u'\n') && !arrival.endsWith(u"\r\n") ? 1 : 0);
}

} // namespace

void FingerQuery::readAnswer()
{
    if (!running)
        return;
    const QByteArray bytes = socket->readAll();
    const AnswerDecoder before = decoder;
    const ArrivedText text = textToShow(decoder, bytes);
    // What an unfinished sequence would show, should the answer end here, must fit as well.
    const qsizetype unfinished = decoder.holdsBytes() ? AnswerDecoder(decoder).flush().size() : 0;
    if (shownCharacters + text.size() + unfinished > answerLimit) {
        decoder = before;
        cutAnswer(bytes);
        return;
    }
    received += bytes.size();
    show(text);
}

// The arrival does not fit whole. As much of it as fits is shown, taken byte by byte, so that the
// answer never takes more than the limit and the status names the byte it stops after. The cut
// falls between characters: a UTF-8 sequence that does not fit whole is left out whole.
void FingerQuery::cutAnswer(const QByteArray &arrival)
{
    QString fitting;
    qsizetype whole = 0; // the characters up to the last complete one
    qsizetype wholeBytes = 0;
    for (qsizetype i = 0; i < arrival.size(); ++i) {
        fitting += decoder.decode(arrival.mid(i, 1));
        if (shownCharacters + shownLength(fitting) > answerLimit)
            break;
        if (AnswerDecoder(decoder).flush().isEmpty()) {
            whole = fitting.size();
            wholeBytes = i + 1;
        }
    }
    received += wholeBytes;
    showDecoded(fitting.left(whole));
    decoder = AnswerDecoder(); // the bytes past the cut are not taken, a started sequence too
    finish(tr("Answer from %1 cut after %2 bytes").arg(fingerHost, QString::number(received)));
}

void FingerQuery::show(const ArrivedText &text)
{
    if (text.isEmpty())
        return;
    shownCharacters += text.size();
    emit textArrived(text);
}

void FingerQuery::showDecoded(QString text)
{
    show(ArrivedText(applyLineEndRule(std::move(text))));
}

void FingerQuery::fail(SocketError error)
{
    if (!running)
        return;
    sayWhy(error);
    finish((error == SocketError::TimedOut ? tr("Timed out trying to connect to %1")
                                           : tr("Error trying to connect to %1"))
               .arg(fingerHost));
}

void FingerQuery::timeOut()
{
    if (!running)
        return;
    sayWhy(SocketError::TimedOut);
    finish(tr("Timed out trying to connect to %1").arg(fingerHost));
}

// The reason comes after every byte of a partial answer, before the query ends.
void FingerQuery::sayWhy(SocketError error)
{
    showDecoded(decoder.flush());
    emit failed(failureReasonLine(error));
}

void FingerQuery::endOfAnswer()
{
    if (!running)
        return;
    showDecoded(decoder.flush());
    // The status after a whole answer names the client, the same in every language.
    finish(QStringLiteral("Finger Wumble Finger Client 1.0"));
}

void FingerQuery::cancel()
{
    if (running)
        finish(tr("Finger to %1 cancelled").arg(fingerHost));
}

void FingerQuery::finish(const QString &status)
{
    showDecoded(decoder.flush()); // however the answer ends, every byte that arrived is shown
    running = false;
    emit statusChanged(status);
    socket->close();
    emit finished();
}
