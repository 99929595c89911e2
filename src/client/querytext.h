#pragma once

#include "arrivedtext.h"

#include <QByteArray>
#include <QString>

class AnswerDecoder;

// The texts a finger query is made of.

// The query a long finger sends for a user: the RFC 1288 verbose switch in front of the name,
// unless the text already starts with it in lower case.
QString longFormQuery(const QString &user);

// The line sent after connecting: the query text and CR LF, as UTF-8.
QByteArray queryLine(const QString &fingerUser);

// An arrival that ends in a bare LF gets CR LF there instead; nothing else changes.
QString applyLineEndRule(QString arrival);

// Whether bytes of an answer are their own characters: plain ASCII the decoder shows as is, with
// no bare LF at the end for the line-end rule to change.
bool showsAsPlainAscii(const AnswerDecoder &decoder, const QByteArray &bytes);

// What one arrival of an answer shows, the line-end rule applied: plain ASCII that needs no CR
// added is handed on as the bytes themselves, anything else is decoded.
ArrivedText textToShow(AnswerDecoder &decoder, const QByteArray &arrival);
