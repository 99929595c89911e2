#pragma once

#include "textstyle.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

// One arrival of an answer as the pane is to show it. Nearly every arrival is plain ASCII, and
// that is handed on as the bytes that came, which the pane stores as they are; only what needed
// decoding comes as text. With colours shown, the arrival also says where its styles change.
class ArrivedText
{
public:
    ArrivedText() = default;
    explicit ArrivedText(QString text) : decoded(std::move(text)) {}
    // Bytes that are plain ASCII through and through (see AnswerDecoder::showsAsIs()).
    static ArrivedText plainAscii(QByteArray bytes)
    {
        ArrivedText arrival;
        arrival.ascii = std::move(bytes);
        arrival.isAscii = true;
        return arrival;
    }

    bool isPlainAscii() const { return isAscii; }
    QLatin1StringView plainAsciiView() const { return QLatin1StringView(ascii); }
    const QByteArray &plainAsciiBytes() const { return ascii; }
    // The decoded text; empty for plain ASCII.
    const QString &decodedText() const { return decoded; }

    // Where the style changes, by offsets into the text; none for text that is plain throughout.
    const StyleChanges &styleChanges() const { return changes; }
    void setStyleChanges(StyleChanges styles) { changes = std::move(styles); }

    QString toString() const { return isAscii ? QString::fromLatin1(ascii) : decoded; }
    qsizetype size() const { return isAscii ? ascii.size() : decoded.size(); }
    QChar at(qsizetype i) const { return isAscii ? QChar(uchar(ascii.at(i))) : decoded.at(i); }
    bool isEmpty() const { return size() == 0; }

private:
    QString decoded;
    QByteArray ascii;
    StyleChanges changes;
    bool isAscii = false;
};
