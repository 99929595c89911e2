#include "translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace {

QStringList userLanguages()
{
    QString messages = qEnvironmentVariable("LC_ALL");
    if (messages.isEmpty())
        messages = qEnvironmentVariable("LC_MESSAGES");
    if (messages.isEmpty())
        messages = qEnvironmentVariable("LANG");
    // Qt would read LANGUAGE even then; gettext does not, and "LC_ALL=C program" is how a
    // user asks any program for its texts as written.
    if (messages.isEmpty() || messages == u"C" || messages.startsWith(u"C.")
        || messages == u"POSIX")
        return {};
    return QLocale().uiLanguages();
}

} // namespace

Translators::Translators() : Translators(userLanguages()) {}

Translators::Translators(const QStringList &uiLanguages)
{
    for (const QString &name : uiLanguages) {
        const QLocale locale(name);
        if (locale.language() == QLocale::English)
            return;
        // "C" and "POSIX" ask for no translation; a name Qt does not know is passed over.
        if (locale.language() == QLocale::C) {
            if (name == u"C" || name.startsWith(u"C.") || name == u"POSIX")
                return;
            continue;
        }
        // The build compiles finger-wumble_<language>.qm into the program.
        if (program.load(locale, QStringLiteral("finger-wumble"), QStringLiteral("_"),
                         QStringLiteral(":/translations"))) {
            chosen = QLocale::languageToCode(locale.language());
            // Missing only where Debian's qt6-translations-l10n is not installed: Qt's own
            // buttons and the help's headings then stay in English.
            static_cast<void>(qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
            return;
        }
    }
}

void Translators::install()
{
    if (!program.isEmpty())
        QCoreApplication::installTranslator(&program);
    if (!qt.isEmpty())
        QCoreApplication::installTranslator(&qt);
}
