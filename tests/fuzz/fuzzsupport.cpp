/*
 * Gives the harnesses one shared Qt application object, the abort that ends a failed run, and the
 * quoting that keeps arbitrary input on one readable line.
 */
#include "fuzzinput.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

void startFuzzApplication()
{
    // Static because QCoreApplication keeps references to argc and argv, which must outlive it.
    static int argc = 1;
    static char name[] = "finger-wumble";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

void fuzzFailure(const char *what, const QString &detail)
{
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n%s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QString describe(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

QString describe(const QByteArray &bytes)
{
    QString out = QStringLiteral("\"");
    for (const char byte : bytes) {
        // Where char is signed, 0xE9 would otherwise be negative and widen past two hex digits.
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}
