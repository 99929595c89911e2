#pragma once

#include "answerstream.h"
#include "arrivedtext.h"
#include "hostandport.h"

#include "platform/socketerrors.h"

#include <QObject>
#include <QString>

class ClientSocket;

// One finger query from the connect to the end of the answer, driven by the client socket's
// signals. It tells every step through statusChanged, hands each arrival to textArrived, and
// emits finished once, however the query ends.
class FingerQuery : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Short, Long };

    // The most characters of one answer handed to the pane: a server that never stops
    // sending is cut off there, and so is one whose bytes each show as several characters.
    // Room for a 96 MiB answer of plain text, which the pane keeps whole when its lines are of
    // a dozen characters or more.
    static constexpr qint64 DefaultAnswerLimit = qint64(96) * 1024 * 1024;

    explicit FingerQuery(ClientSocket *connection, QObject *parent = nullptr);

    // Where a query of this kind connects for the host as typed: the short finger drops the
    // blanks around it, and a port the host ends in ("host:port", "[IPv6]:port") stands in for
    // defaultPort. Not valid when that port is unclear; the error says why.
    static HostAndPort target(Kind kind, const QString &fingerHost, quint16 defaultPort);

    // What a query of this kind sends for the user as typed: the long finger asks for the long
    // form.
    static QString queryText(Kind kind, const QString &user);

    // Connects to `where`, the target() of fingerHost, and sends fingerUser (a queryText()) once
    // connected; when `where` is not valid it sends nothing and finishes with its error as the
    // status.
    void start(Kind kind, const QString &fingerHost, const QString &fingerUser,
               const HostAndPort &where);
    bool isRunning() const { return running; }
    // Ends a running query at once, as the user asked: what has arrived stays shown.
    void cancel();

    void setAnswerLimit(qint64 characters)
    {
        answerLimit = characters;
        answer.setLimit(characters);
    }
    // Whether answers started from now on show their SGR sequences as colours; the one running
    // keeps what it started with.
    void setShowColours(bool show) { showColours = show; }
    // Characters of the current answer handed on so far, line-end rule included.
    qint64 answerCharacters() const { return answer.characters(); }

    // Each answer's bytes as received, those the bound lets in, are kept up to this many (none
    // unless set, -1 for all): a changed answer is told by its bytes, since the text it shows
    // depends on how the bytes were cut into arrivals.
    void setKeptBytesLimit(qint64 bytes) { keptLimit = bytes; }
    const QByteArray &keptBytes() const { return kept; }
    // Whether every byte the bound let in is kept.
    bool keptAllBytes() const { return keptAll; }

    enum class Ending {
        Whole,     // the server ended its answer
        Cut,       // at the bound
        Failed,    // the connection failed or timed out, or the host named no clear port
        Cancelled, // as the user asked
    };
    // How the last query ended; meaningful once it has finished.
    Ending ending() const { return end; }

signals:
    void statusChanged(const QString &text);
    void textArrived(const ArrivedText &text);
    // The query failed: the pane's line that names the reason, after any partial answer and
    // before finished().
    void failed(const QString &reasonLine);
    void finished();

private:
    void sendQuery();
    void readAnswer();
    void fail(SocketError error);
    void timeOut();
    void sayWhy(SocketError error);
    void endOfAnswer();
    void finish(Ending ending, const QString &status);
    void show(const ArrivedText &text);
    QString cutStatus() const;
    void keep(const QByteArray &bytes);

    ClientSocket *socket;
    AnswerStream answer {DefaultAnswerLimit};
    QString fingerHost;
    QString connectName; // the host the socket connects to, with the port it names
    QString fingerUser;
    qint64 answerLimit = DefaultAnswerLimit;
    bool running = false;
    bool showColours = false;
    Ending end = Ending::Cancelled;
    QByteArray kept;
    qint64 keptLimit = 0;
    bool keptAll = true;
    quint64 started = 0; // queries started so far
};
