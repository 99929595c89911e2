#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

// The program's texts and Qt's own (its dialogs, message box buttons, the command line's help)
// in the user's language, when the program has a translation for it.
//
// The languages are tried in the user's order; English, the language the texts are written
// in, ends the search, so that a user who asks for English before German reads English. Qt's
// texts always come in the language the program's texts came in.
//
// The translators are loaded once and installed into each application object the program
// makes: the command line is read under one application object and the window runs under
// another, and both answer in the user's language.
class Translators
{
public:
    // Loads for the user's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). As with gettext,
    // a messages locale of C or POSIX asks for the texts as written, whatever LANGUAGE says:
    // LC_ALL=C gives English.
    Translators();
    // Loads for these languages, first choice first ("de-DE", "de", "en-US").
    explicit Translators(const QStringList &uiLanguages);

    Translators(const Translators &) = delete;
    Translators &operator=(const Translators &) = delete;

    // Installs the loaded translators into the running application object.
    void install();

    // The language the program's texts are translated into ("de"), empty for English.
    QString language() const { return chosen; }

private:
    QTranslator program;
    QTranslator qt;
    QString chosen;
};
