#include "client/watchedquery.h"
#include "client/watchstore.h"
#include "platform/settingsstore.h"
#include "profile/fingervalues.h"
#include "profile/profilestore.h"
#include "profile/viewstate.h"
#include "server/serversettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Every writer of the settings file, each given something to write. A writer of a new section
// joins here with one line, and the check below then asks the manual page and the README to
// name that section.
struct Writer
{
    const char *what;
    std::function<void(SettingsStore &)> write;
};
const QList<Writer> &settingsWriters()
{
    static const QList<Writer> writers = {
        {"profile and host history",
         [](SettingsStore &store) { writeFingerValues(store, FingerValues()); }},
        {"view", [](SettingsStore &store) { writeViewState(store, ViewState()); }},
        {"watches",
         [](SettingsStore &store) {
             writeWatchList(store, {WatchedQuery {u"example.org"_s, u"bob"_s, false, 60}});
         }},
        {"server", [](SettingsStore &store) { writeServerSettings(store, ServerSettings()); }},
    };
    return writers;
}

// The sections of a settings file written whole by every writer; a writer that added none
// (the check would then pass without it) is named in `silent`.
QStringList writtenSections(const QString &file, QStringList *silent)
{
    QSettingsStore store(file);
    QStringList sections;
    for (const Writer &writer : settingsWriters()) {
        writer.write(store);
        store.flush();
        const QStringList now = QSettings(file, QSettings::IniFormat).childGroups();
        if (now.size() == sections.size())
            *silent << QString::fromLatin1(writer.what);
        sections = now;
    }
    return sections;
}

QString sourceText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The part of a text from a heading to the next heading of its kind; empty when not found.
QString part(const QString &text, const QString &heading, const QString &nextHeading)
{
    const qsizetype start = text.indexOf(heading);
    if (start < 0)
        return QString();
    const qsizetype end = text.indexOf(nextHeading, start + heading.size());
    return text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

class TestSettingsSections : public QObject
{
    Q_OBJECT

private slots:
    void everyWriterWritesASection();
    void everySectionIsDocumented_data();
    void everySectionIsDocumented();
};

void TestSettingsSections::everyWriterWritesASection()
{
    QTemporaryDir dir;
    QStringList silent;
    writtenSections(dir.filePath(u"settings.conf"_s), &silent);
    QVERIFY2(silent.isEmpty(), qPrintable(u"wrote no section: "_s + silent.join(u", "_s)));
}

// The manual page's FILES and the README's "Where things are kept" name every section the
// program writes, as the user finds it in the file.
void TestSettingsSections::everySectionIsDocumented_data()
{
    QTest::addColumn<QString>("part");    // the documentation's part that must name it
    QTest::addColumn<QString>("section"); // as the part writes it

    QTemporaryDir dir;
    QStringList silent;
    const QStringList sections = writtenSections(dir.filePath(u"settings.conf"_s), &silent);
    const QString manual = part(sourceText(QFINDTESTDATA("../../docs/finger-wumble.1")),
                                u"\n.SH FILES\n"_s, u"\n.SH "_s);
    const QString readme = part(sourceText(QFINDTESTDATA("../../README.md")),
                                u"\n### Where things are kept\n"_s, u"\n#"_s);
    for (const QString &section : sections) {
        QTest::addRow("manual-FILES-%s", qPrintable(section)) << manual << u"[%1]"_s.arg(section);
        QTest::addRow("readme-kept-%s", qPrintable(section)) << readme << u"`[%1]`"_s.arg(section);
    }
}

void TestSettingsSections::everySectionIsDocumented()
{
    QFETCH(QString, part);
    QFETCH(QString, section);
    QVERIFY2(!part.isEmpty(), "the part of the documentation was not found");
    QVERIFY2(part.contains(section), qPrintable(section + u" is not named in:\n"_s + part));
}

QTEST_GUILESS_MAIN(TestSettingsSections)
#include "tst_settingssections.moc"
