#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

QString dataFile(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("../../data/") + name);
}

// Reads "Key=value" lines of a desktop entry's main group.
QString desktopEntryValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString prefix = key + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

} // namespace

// The files installed for the desktop: the program's entry in the application menu and its icon.
class TestDesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void iconRenders();
    void desktopEntryValidates();
    void desktopEntryNamesInstalledFiles();
    void desktopEntryHasGermanTexts();
};

void TestDesktopEntry::iconRenders()
{
    QVERIFY2(QImageReader::supportedImageFormats().contains("svg"),
             "Qt's SVG plugins are missing (Debian package libqt6svg6)");
    const QString path = dataFile(QStringLiteral("finger-wumble.svg"));
    QVERIFY(!path.isEmpty());
    const QImage image = QIcon(path).pixmap(QSize(64, 64)).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    // Black screen in the middle of the border, green finger on it.
    QVERIFY(qGreen(image.pixel(8, 56)) < 64);
    QVERIFY(qGreen(image.pixel(36, 26)) > 192);
}

void TestDesktopEntry::desktopEntryValidates()
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
    const QString entry = dataFile(QStringLiteral("finger-wumble.desktop"));
    QVERIFY(!entry.isEmpty());

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {entry});
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("warning")), qPrintable(output));
}

void TestDesktopEntry::desktopEntryNamesInstalledFiles()
{
    // The menu finds the program and its icon by these names; a finger:// link reaches the
    // program as its one argument.
    const QString entry = dataFile(QStringLiteral("finger-wumble.desktop"));
    QVERIFY(!entry.isEmpty());
    QCOMPARE(desktopEntryValue(entry, QStringLiteral("Exec")), QStringLiteral("finger-wumble %u"));
    QVERIFY(desktopEntryValue(entry, QStringLiteral("MimeType"))
                .split(QLatin1Char(';'))
                .contains(QStringLiteral("x-scheme-handler/finger")));
    QCOMPARE(desktopEntryValue(entry, QStringLiteral("Icon")), QStringLiteral("finger-wumble"));
    QVERIFY(!dataFile(QStringLiteral("finger-wumble.svg")).isEmpty());
    QVERIFY(desktopEntryValue(entry, QStringLiteral("Categories"))
                .split(QLatin1Char(';'))
                .contains(QStringLiteral("Network")));
    // Launchers built on GLib (GNOME, a browser opening a finger: link) hand the program the
    // token that lets its window come to the front only when the entry asks for it.
    QCOMPARE(desktopEntryValue(entry, QStringLiteral("StartupNotify")), QStringLiteral("true"));
}

void TestDesktopEntry::desktopEntryHasGermanTexts()
{
    // A German desktop shows the keys marked [de]. The program's name stays as it is; a text
    // that is missing, or copied over untranslated, shows in English.
    const QString entry = dataFile(QStringLiteral("finger-wumble.desktop"));
    QVERIFY(!entry.isEmpty());
    QVERIFY(!desktopEntryValue(entry, QStringLiteral("Name[de]")).isEmpty());
    for (const QString &key :
         {QStringLiteral("GenericName"), QStringLiteral("Comment"), QStringLiteral("Keywords")}) {
        const QString german = desktopEntryValue(entry, key + QStringLiteral("[de]"));
        QVERIFY2(!german.isEmpty(), qPrintable(key));
        QVERIFY2(german != desktopEntryValue(entry, key), qPrintable(key));
    }
}

QTEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
