#include "fingerquery.h"

#include "failurereason.h"
#include "hostandport.h"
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

namespace {

// The short finger drops the blanks around the host; the long one takes it as typed.
QString connectNameFor(FingerQuery::Kind kind, const QString &host)
{
    return kind == FingerQuery::Kind::Short ? trimBlanks(host) : host;
}

} // namespace

HostAndPort FingerQuery::target(Kind kind, const QString &fingerHost, quint16 defaultPort)
{
    return splitHostAndPort(connectNameFor(kind, fingerHost), defaultPort);
}

QString FingerQuery::queryText(Kind kind, const QString &user)
{
    return kind == Kind::Long ? longFormQuery(user) : user;
}

void FingerQuery::start(Kind kind, const QString &host, const QString &user,
                        const HostAndPort &where)
{
    fingerHost = host;
    fingerUser = user;
    answer = AnswerStream(answerLimit, showColours ? AnswerStream::Colours::Shown
                                                   : AnswerStream::Colours::AsText);
    running = true;
    kept.clear();
    keptAll = true;
    ++started;
    connectName = connectNameFor(kind, fingerHost);
    if (!where.isValid()) {
        // Nothing goes to a port the host does not name clearly. The end comes from the event
        // loop, as every other end does, and only to this query.
        QMetaObject::invokeMethod(
            this,
            [this, query = started, error = where.error] {
                if (running && query == started)
                    finish(Ending::Failed, error);
            },
            Qt::QueuedConnection);
        return;
    }

    emit statusChanged(tr("Connecting to %1").arg(fingerHost));
    socket->setReadBufferSize(4096);
    socket->connectToHost(where.host, where.port);
}

void FingerQuery::sendQuery()
{
    socket->write(queryLine(fingerUser));
    // The host as the query was given it, its port too; the address only when that is empty.
    emit statusChanged(
        tr("Connected to %1").arg(connectName.isEmpty() ? socket->peerAddress() : connectName));
}

void FingerQuery::readAnswer()
{
    if (!running)
        return;
    const QByteArray arrival = socket->readAll();
    const qint64 before = answer.bytesTaken();
    show(answer.take(arrival));
    if (answer.bytesTaken() > before)
        keep(arrival.left(answer.bytesTaken() - before));
    if (answer.isCut())
        finish(Ending::Cut, cutStatus());
}

QString FingerQuery::cutStatus() const
{
    return tr("Answer from %1 cut after %2 bytes")
        .arg(fingerHost, QString::number(answer.bytesTaken()));
}

void FingerQuery::show(const ArrivedText &text)
{
    if (!text.isEmpty())
        emit textArrived(text);
}

void FingerQuery::keep(const QByteArray &bytes)
{
    keptAll = keptAll && (keptLimit < 0 || kept.size() + bytes.size() <= keptLimit);
    if (keptAll)
        kept += bytes;
}

void FingerQuery::fail(SocketError error)
{
    if (!running)
        return;
    sayWhy(error);
    finish(Ending::Failed, (error == SocketError::TimedOut ? tr("Timed out trying to connect to %1")
                                                           : tr("Error trying to connect to %1"))
                               .arg(fingerHost));
}

void FingerQuery::timeOut()
{
    if (!running)
        return;
    sayWhy(SocketError::TimedOut);
    finish(Ending::Failed, tr("Timed out trying to connect to %1").arg(fingerHost));
}

// The reason comes after every byte of a partial answer, before the query ends.
void FingerQuery::sayWhy(SocketError error)
{
    show(answer.finish());
    emit failed(failureReasonLine(error));
}

void FingerQuery::endOfAnswer()
{
    if (!running)
        return;
    // The bytes of a sequence left unfinished at the end may not fit the bound: then the answer
    // is cut after all.
    show(answer.finish());
    if (answer.isCut()) {
        finish(Ending::Cut, cutStatus());
        return;
    }
    // The status after a whole answer names the client, the same in every language.
    finish(Ending::Whole, QStringLiteral("Finger Wumble Finger Client 1.0"));
}

void FingerQuery::cancel()
{
    if (running)
        finish(Ending::Cancelled, tr("Finger to %1 cancelled").arg(fingerHost));
}

void FingerQuery::finish(Ending ending, const QString &status)
{
    // however the answer ends, every byte that arrived is shown, as far as the bound goes
    show(answer.finish());
    if (keptAll)
        kept.truncate(answer.bytesTaken()); // a cut may leave out bytes an arrival brought
    running = false;
    end = ending;
    emit statusChanged(status);
    socket->close();
    emit finished();
}
