#pragma once

#include <QString>

class QUrl;

// Host names with characters past ASCII can look like others ("аpple.com" with a Cyrillic "а"),
// so wherever the window names such a host to decide on, it shows the ASCII form the name is
// looked up by beside it.

// The ASCII form of a host with any character past ASCII: its IDNA form ("xn--pple-43d.com"),
// or, for a name that has none, its UTF-8 bytes percent-encoded. Empty for an ASCII host.
QString asciiFormOf(const QString &host);

// The host, and after it in brackets its ASCII form when it has one: "аpple.com
// (xn--pple-43d.com)".
QString withAsciiForm(const QString &host);

// The host a link names: the host of a URL with one, else what follows the last "@" of a
// "mailto:" or "finger:" address. Empty when it names none.
QString hostOfLink(const QString &target);

// An address as it reads (in caret notation where it holds controls), and on the next line as it
// is sent, when its host is no ASCII; the encoded form alone for every other address.
QString addressWithAsciiForm(const QUrl &url);
