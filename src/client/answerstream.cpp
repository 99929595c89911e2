#include "answerstream.h"

#include "querytext.h"

namespace {

// How long an arrival is once the line-end rule has made its final LF a CR LF.
qsizetype shownLength(const QString &arrival)
{
    return arrival.size() + (arrival.endsWith(u'\n') && !arrival.endsWith(u"\r\n") ? 1 : 0);
}

} // namespace

ArrivedText AnswerStream::take(const QByteArray &arrival)
{
    if (cut)
        return {};
    const AnswerDecoder before = decoder;
    const ArrivedText text = textToShow(decoder, arrival);
    // What an unfinished sequence would show, should the answer end here, must fit as well.
    const qsizetype unfinished = decoder.holdsBytes() ? AnswerDecoder(decoder).flush().size() : 0;
    if (shown + text.size() + unfinished > limit) {
        decoder = before;
        return cutArrival(arrival);
    }
    taken += arrival.size();
    return count(text);
}

// As much of the arrival as fits is shown, taken byte by byte, so that the answer never takes
// more than the limit and the count of bytes names the byte it stops after.
ArrivedText AnswerStream::cutArrival(const QByteArray &arrival)
{
    QString fitting;
    qsizetype whole = 0; // the characters up to the last complete one
    qsizetype wholeBytes = 0;
    for (qsizetype i = 0; i < arrival.size(); ++i) {
        fitting += decoder.decode(arrival.mid(i, 1));
        if (shown + shownLength(fitting) > limit)
            break;
        if (AnswerDecoder(decoder).flush().isEmpty()) {
            whole = fitting.size();
            wholeBytes = i + 1;
        }
    }
    taken += wholeBytes;
    cut = true;
    decoder = AnswerDecoder(); // the bytes past the cut are not taken, a started sequence too
    return count(ArrivedText(applyLineEndRule(fitting.left(whole))));
}

QString AnswerStream::finish()
{
    const QString rest = applyLineEndRule(decoder.flush());
    shown += rest.size();
    return rest;
}

ArrivedText AnswerStream::count(ArrivedText text)
{
    shown += text.size();
    return text;
}
