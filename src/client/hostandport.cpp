#include "hostandport.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace {

// The port after the ":" of text: ASCII digits only, since a port from another script's digits
// would look like one number and connect to another.
void readPort(const QString &text, const QString &portText, HostAndPort &split)
{
    if (portText.isEmpty()) {
        split.error = QCoreApplication::translate("HostAndPort",
                                                  "\"%1\" ends in \":\" but names no port after it")
                          .arg(text);
        return;
    }
    qsizetype digits = 0;
    quint32 value = 0;
    while (digits < portText.size() && portText.at(digits) >= u'0' && portText.at(digits) <= u'9') {
        // Past 65535 the value only has to stay out of range, not be exact.
        value = qMin<quint32>(value * 10 + (portText.at(digits).unicode() - u'0'), 100000);
        ++digits;
    }
    if (digits == 0) {
        split.error = QCoreApplication::translate(
                          "HostAndPort", "\"%1\" names no port: a port is a number from 1 to 65535")
                          .arg(text);
        return;
    }
    if (digits < portText.size()) {
        split.error =
            QCoreApplication::translate("HostAndPort", "\"%1\" has text after its port: \"%2\"")
                .arg(text, portText.mid(digits));
        return;
    }
    if (value < 1 || value > 65535) {
        split.error = QCoreApplication::translate(
                          "HostAndPort", "\"%1\" names port %2: a port is a number from 1 to 65535")
                          .arg(text, portText);
        return;
    }
    split.port = quint16(value);
    split.portNamed = true;
}

} // namespace

HostAndPort splitHostAndPort(const QString &text, quint16 defaultPort)
{
    HostAndPort split;
    split.host = text;
    split.port = defaultPort;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return split; // no address in brackets: looked up as typed
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return split; // no port after the brackets: looked up as typed
        const QString inside = text.mid(1, close - 1);
        QHostAddress address;
        const bool ipv6 =
            address.setAddress(inside) && address.protocol() == QAbstractSocket::IPv6Protocol;
        split.host = ipv6 ? inside : text.left(close + 1);
        if (!rest.isEmpty())
            readPort(text, rest.mid(1), split);
        return split;
    }
    if (text.count(u':') != 1)
        return split;
    const qsizetype colon = text.indexOf(u':');
    split.host = text.left(colon);
    readPort(text, text.mid(colon + 1), split);
    return split;
}
