#include "initext.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

namespace {

const char HexDigits[] = "0123456789ABCDEF";

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

void appendKey(QByteArray &out, QStringView key)
{
    for (const QChar character : key) {
        const char16_t c = character.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                   || c == u'_' || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += HexDigits[c >> 4];
            out += HexDigits[c & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += HexDigits[(c >> shift) & 0xF];
        }
    }
}

// The letter of the backslash escape the reader knows for this character, or 0.
char namedEscape(char16_t c)
{
    switch (c) {
    case u'\a':
        return 'a';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    case u'\v':
        return 'v';
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    default:
        return 0;
    }
}

void appendText(QByteArray &out, const QString &text)
{
    const qsizetype start = out.size();
    // Unquoted, the reader drops blanks around a value, ends it at ";" and makes a list of it
    // at ",".
    bool quoted = text.startsWith(u' ') || text.endsWith(u' ');
    if (text.startsWith(u'@')) // a leading "@" marks a value of another kind
        out += '@';
    const auto *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype run = 0; // the characters from here on go as they are, in UTF-8
    bool afterHexEscape = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (c == u',' || c == u';' || c == u'=')
            quoted = true;
        const char named = namedEscape(c);
        // A hex digit right after a "\x" escape would be read as part of it.
        if (!named && c >= 0x20 && !(afterHexEscape && isHexDigit(c))) {
            afterHexEscape = false;
            continue;
        }
        out += QStringView(data + run, i - run).toUtf8();
        run = i + 1;
        out += '\\';
        if (named) {
            out += named;
            afterHexEscape = false;
        } else {
            out += 'x';
            out += QByteArray::number(uint(c), 16);
            afterHexEscape = true;
        }
    }
    out += QStringView(data + run, size - run).toUtf8();
    if (quoted) {
        out.insert(start, '"');
        out += '"';
    }
}

// Values of other kinds than texts are written as QSettings writes them: by QSettings, into a
// file of its own, from which the value's text is taken.
bool appendAsQSettingsWrites(QByteArray &out, const QVariant &value)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    const QString fileName = folder.filePath(QStringLiteral("value.ini"));
    {
        QSettings settings(fileName, QSettings::IniFormat);
        settings.setValue(QStringLiteral("value"), value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith("value=") && line.endsWith('\n')) {
            out += line.sliced(6).chopped(1);
            return true;
        }
    }
    return false;
}

bool appendValue(QByteArray &out, const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        appendText(out, value.toString());
        return true;
    case QMetaType::QStringList: {
        const QStringList items = value.toStringList();
        if (items.isEmpty()) {
            out += "@Invalid()"; // how the reader tells an empty list from an empty text
            return true;
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendText(out, items.at(i));
        }
        return true;
    }
    default:
        return appendAsQSettingsWrites(out, value);
    }
}

void appendSectionHeader(QByteArray &out, const QString &section)
{
    if (section.isEmpty()) {
        out += "[General]\n";
        return;
    }
    // A section called "general" in any case is told from [General] by a "%".
    out += section.compare(u"general", Qt::CaseInsensitive) == 0 ? "[%" : "[";
    appendKey(out, section);
    out += "]\n";
}

} // namespace

bool iniText(const QMap<QString, QVariant> &values, QByteArray *text)
{
    text->clear();
    qsizetype size = 0;
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        const bool isText = value->metaType().id() == QMetaType::QString;
        size += value.key().size() + 4 + (isText ? value->toString().size() * 11 / 10 : 16);
    }
    text->reserve(size);

    // Keys without a section first, under [General]; the keys of each section follow one
    // another in the sorted map, as they all begin with its name and a "/".
    QString section;
    for (const bool inSections : {false, true}) {
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            const qsizetype slash = value.key().indexOf(u'/');
            if ((slash >= 0) != inSections)
                continue;
            const QString keySection = slash < 0 ? QString() : value.key().left(slash);
            if (text->isEmpty() || keySection != section) {
                section = keySection;
                if (!text->isEmpty())
                    *text += '\n';
                appendSectionHeader(*text, section);
            }
            appendKey(*text, QStringView(value.key()).sliced(slash + 1));
            *text += '=';
            if (!appendValue(*text, *value))
                return false;
            *text += '\n';
        }
    }
    return true;
}
