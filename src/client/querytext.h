#pragma once

#include <QByteArray>
#include <QString>

// The texts a finger query is made of.

// The query a long finger sends for a user: the RFC 1288 verbose switch in front of the name,
// unless the text already starts with it in lower case.
QString longFormQuery(const QString &user);

// The line sent after connecting: the query text and CR LF, as UTF-8.
QByteArray queryLine(const QString &fingerUser);

// The line-end rule, on the end of an answer: a final LF with no CR before it is shown as CR LF;
// nothing else changes.
QString applyLineEndRule(QString answerEnd);
