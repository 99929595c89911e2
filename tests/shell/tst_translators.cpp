/*
 * Builds the program's windows in a chosen language and checks how they read: which translation a
 * list of languages leads to, whether access keys clash, whether captions fit, and which texts
 * change with the language. Chrome installs the translators and then makes the windows, and the
 * tests measure those finished windows through the free helper functions. One group of helpers
 * gathers captions by the place where their keys compete, another compares widget geometry and
 * returns each problem as a sentence. The tests collect these sentences and fail once at the end,
 * so a single run names every clash or overflow.
 */
#include "shell/aboutbox.h"
#include "shell/callerswindow.h"
#include "shell/fingerwindow.h"
#include "shell/translators.h"
#include "shell/watchdialog.h"
#include "shell/watcheddialog.h"

#include "client/watchedquery.h"
#include "gui/clipboard.h"
#include "mail/mailserver.h"
#include "mail/sendform.h"
#include "pane/outputpane.h"
#include "profile/fingervalues.h"
#include "server/callertable.h"
#include "shell/fingerserversetup.h"

#include "recordingurlopener.h"
#include "scriptedmessageboxes.h"
#include "shell_windowfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <memory>

namespace {

// What a user who asks for German sees: the program's translation and Qt's own.
const QStringList German = {QStringLiteral("de")};
// An empty list asks for no language at all, which leaves the texts as they stand in the source.
const QStringList English = {};

// Every window of the program's chrome, built as the program builds them, in the language of
// the translators installed while it is made.
struct Chrome
{
    // The translators come first in both senses: installed before any window is made, because a
    // text is looked up when the widget is built, and declared first so that they are destroyed
    // last, after the windows that used them.
    explicit Chrome(const QStringList &languages) : translators(languages)
    {
        translators.install();
        main = &fixture.window();
        setup = std::make_unique<FingerServerSetup>(values, boxes);
        mailForm = std::make_unique<SendForm>(MailServer(), boxes, clipboard);
        about = std::make_unique<AboutBox>(urls, AboutBox::MailFormOpener());
        watch = std::make_unique<WatchDialog>(QStringLiteral("bob@example.org"),
                                              WatchedQuery::DefaultInterval);
        // Works on the main window's own watcher, so the main window must exist before this line
        // and outlive the dialog.
        watched = std::make_unique<WatchedDialog>(*watcherOf(*main));
        callers = std::make_unique<CallersWindow>(callerTable, clipboard);
        // Shown here because the fit checks wait for each window to be exposed and then read its
        // laid-out geometry.
        for (QWidget *dialog : dialogs())
            dialog->show();
    }

    // Holds plain pointers that Chrome still owns, valid only while it lives. The order is fixed,
    // which lets lists taken from two Chromes be compared index by index.
    QList<QWidget *> dialogs() const
    {
        return {setup.get(), mailForm.get(), about.get(),
                watch.get(), watched.get(),  callers.get()};
    }
    QList<QWidget *> windows() const { return QList<QWidget *> {main} + dialogs(); }

    // The order of the members matters, since they are destroyed from last to first: each dialog
    // stands below the values, boxes, clipboard, table or fixture it was built with, and so goes
    // before them.
    Translators translators;
    WindowFixture fixture;
    FingerWindow *main = nullptr;
    FingerValues values;
    ScriptedMessageBoxes boxes;
    SystemClipboard clipboard;
    RecordingUrlOpener urls;
    std::unique_ptr<FingerServerSetup> setup;
    std::unique_ptr<SendForm> mailForm;
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<WatchDialog> watch;
    std::unique_ptr<WatchedDialog> watched;
    // The clock always reads 0, so nothing in the callers window depends on when the test runs.
    CallerTable callerTable {[] { return qint64(0); }};
    std::unique_ptr<CallersWindow> callers;
};

// Falls back to the class name, so that a problem with an unnamed widget can still be placed.
QString nameOf(const QWidget *widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

// The widgets that belong to a window itself, not to its menus or other popups.
QList<QWidget *> widgetsOf(QWidget *window)
{
    QList<QWidget *> found;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *widget : children) {
        // A popup is a window of its own, so its widgets give a different window() here.
        // isVisibleTo leaves out what has been hidden inside the window, yet does not need the
        // window itself to be on screen.
        if (widget->window() == window && widget->isVisibleTo(window))
            found << widget;
    }
    return found;
}

// Returns null when the window has no menu bar, which callers treat as nothing to check.
QMenuBar *menuBarOf(QWidget *window)
{
    const QList<QMenuBar *> bars = window->findChildren<QMenuBar *>();
    for (QMenuBar *bar : bars) {
        if (bar->window() == window)
            return bar;
    }
    return nullptr;
}

// One set of access keys that must not repeat: what Alt+key reaches in one window, or what a
// key reaches in one open menu.
struct KeyGroup
{
    QString name;
    QStringList captions;
};

// Gives one group for this menu and, by recursion, one for each submenu below it. Keys compete
// only among the items of one open menu, so the same letter in a menu and in its submenu is no
// clash.
QList<KeyGroup> menuKeyGroups(const QString &where, const QMenu *menu)
{
    KeyGroup group {where + QStringLiteral(" menu ") + menu->title(), {}};
    QList<KeyGroup> groups;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        if (action->isSeparator())
            continue;
        // Hidden items count too, so that showing one can never bring a clash.
        group.captions << action->text();
        // The submenu's title has already been counted among this menu's captions, since its key
        // is pressed here; only its contents form a new group.
        if (action->menu())
            groups << menuKeyGroups(where, action->menu());
    }
    return QList<KeyGroup> {group} + groups;
}

// The first group holds everything Alt+key reaches in the window: menu bar titles, buttons, labels
// and group boxes together. The menus' own groups follow it.
QList<KeyGroup> keyGroups(QWidget *window)
{
    const QString where = window->windowTitle();
    KeyGroup own {where, {}};
    QList<KeyGroup> menus;
    if (QMenuBar *bar = menuBarOf(window)) {
        const QList<QAction *> actions = bar->actions();
        for (const QAction *action : actions) {
            own.captions << action->text();
            if (action->menu())
                menus << menuKeyGroups(where, action->menu());
        }
    }
    for (QWidget *widget : widgetsOf(window)) {
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            own.captions << button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            own.captions << label->text();
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            own.captions << box->title();
    }
    return QList<KeyGroup> {own} + menus;
}

// Why the caption does not fit its control, or nothing when it does.
QString overflow(QWidget *widget)
{
    const auto says = [&](const QString &text, int needed, int has) {
        return QStringLiteral("\"%1\" in %2 needs %3 pixels, has %4")
            .arg(text, nameOf(widget), QString::number(needed), QString::number(has));
    };
    // Wrapped text grows downwards, so its height at the present width is what counts; a label on
    // one line is judged by width alone.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->text().isEmpty())
            return QString();
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            return needed > label->height() ? says(label->text(), needed, label->height())
                                            : QString();
        }
        const QSize needed = label->sizeHint();
        if (needed.width() > label->width())
            return says(label->text(), needed.width(), label->width());
        return QString();
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // The button's own minimum size is no matter here: its caption must not be cut.
        const int needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        return needed > button->width() ? says(button->text(), needed, button->width()) : QString();
    }
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        // The style decides where a group box's title goes, so it is asked for the rectangle with
        // an option filled in from the box.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        return box->rect().contains(title) ? QString()
                                           : says(box->title(), title.right() + 1, box->width());
    }
    // Other widgets, check boxes among them, get no caption measure; fitProblems still compares
    // their geometry if they show a caption.
    return QString();
}

bool isRule(const QWidget *widget)
{
    const auto *frame = qobject_cast<const QFrame *>(widget);
    // QLabel is itself a QFrame, so labels are ruled out by name before the shape is looked at.
    return frame && !qobject_cast<const QLabel *>(widget) && frame->frameShape() == QFrame::HLine;
}

bool showsCaption(const QWidget *widget)
{
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QAbstractButton *>(widget)
           || qobject_cast<const QGroupBox *>(widget);
}

// Where a control shows something: a label only where its text is.
QRect shownPart(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    // A picture fills its label as far as this check goes, so the whole geometry counts.
    if (!label || !label->pixmap().isNull())
        return widget->geometry();
    QRect part = widget->geometry();
    // Top-aligned wrapped text leaves the rest of its label blank. With 20 pixels of text in a
    // label 60 high, only the upper 20 count, and a control level with the blank part is no
    // collision.
    if (label->wordWrap() && (label->alignment() & Qt::AlignTop))
        part.setHeight(qMin(part.height(), label->heightForWidth(part.width())));
    return part;
}

// Two controls side by side: the middle of one is level with the other.
bool inOneRow(const QRect &a, const QRect &b)
{
    const auto level = [](const QRect &one, const QRect &other) {
        const int middle = one.center().y();
        return middle >= other.top() && middle <= other.bottom();
    };
    // Asked both ways because heights differ: a control on rows 0 to 19 has its middle at 9,
    // inside a neighbour on rows 0 to 99, whose own middle at 49 lies outside the first. Rows that
    // merely touch or overlap at the edges, such as 0 to 19 and 15 to 34, pass neither way.
    return level(a, b) || level(b, a);
}

// Needs a window that has been laid out, since it reads actual sizes. Only captioned widgets are
// checked, but they are checked against every sibling, such as an edit box, that is not a rule.
QStringList fitProblems(QWidget *window)
{
    QStringList problems;
    const QList<QWidget *> widgets = widgetsOf(window);
    for (QWidget *widget : widgets) {
        if (!showsCaption(widget))
            continue;
        const QString why = overflow(widget);
        if (!why.isEmpty())
            problems << why;
        QWidget *parent = widget->parentWidget();
        // A widget's geometry is in its parent's coordinates, so it is compared with the parent's
        // rect(), which starts at 0,0.
        if (!parent->rect().contains(widget->geometry()))
            problems << QStringLiteral("%1 reaches out of %2").arg(nameOf(widget), nameOf(parent));
        for (QWidget *other : widgets) {
            // Only siblings share a coordinate system, so others cannot be compared directly.
            // Rules are left out because a caption may be meant to sit on one.
            if (other == widget || other->parentWidget() != parent || isRule(other))
                continue;
            const QRect mine = shownPart(widget);
            const QRect theirs = shownPart(other);
            // Both ends are inclusive: columns 10 to 59 and 60 to 99 are neighbours, while sharing
            // column 59 alone is a collision. Two captioned controls that collide are reported
            // twice, once from each side.
            if (inOneRow(mine, theirs) && mine.left() <= theirs.right()
                && theirs.left() <= mine.right()) {
                problems << QStringLiteral("%1 runs into %2").arg(nameOf(widget), nameOf(other));
            }
        }
    }
    if (QMenuBar *bar = menuBarOf(window)) {
        const QList<QAction *> actions = bar->actions();
        for (QAction *action : actions) {
            const QRect place = bar->actionGeometry(action);
            // An action the bar did not lay out has an empty rectangle. Otherwise its last column
            // must be below the width: in a bar 300 wide, 299 still fits and 300 does not.
            if (place.isEmpty() || place.right() >= bar->width())
                problems << QStringLiteral("the menu \"%1\" has no room in the menu bar")
                                .arg(action->text());
        }
    }
    return problems;
}

// The titles of the menus of every window that has a menu bar.
QStringList menuTitles(const Chrome &chrome)
{
    QStringList titles;
    for (QWidget *window : chrome.windows()) {
        if (QMenuBar *bar = menuBarOf(window)) {
            const QList<QAction *> actions = bar->actions();
            for (const QAction *action : actions)
                titles << action->text();
        }
    }
    return titles;
}

// Shared by the tests that run once per language; the column name must match the one they fetch.
void addLanguageRows()
{
    QTest::addColumn<QStringList>("languages");
    QTest::newRow("english") << English;
    QTest::newRow("german") << German;
}

} // namespace

class TestTranslators : public QObject
{
    Q_OBJECT

private slots:
    void languageIsChosen_data();
    void languageIsChosen();
    void accessKeysAreUniqueInEachMenuAndWindow_data() { addLanguageRows(); }
    void accessKeysAreUniqueInEachMenuAndWindow();
    void textsFitTheirControls_data() { addLanguageRows(); }
    void textsFitTheirControls();
    void germanReachesEveryMenu();
    void paneStaysInEnglishWhileTheStatusIsGerman();
};

// An empty expected language means English. The rows pin down that the order of the list decides:
// French and unknown entries are passed over, but English or C ends the search even when German
// follows.
void TestTranslators::languageIsChosen_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("language");

    QTest::newRow("german") << QStringList {"de"} << "de";
    QTest::newRow("german-of-germany") << QStringList {"de-DE", "de"} << "de";
    QTest::newRow("german-of-switzerland") << QStringList {"de-CH", "de"} << "de";
    QTest::newRow("french-then-german") << QStringList {"fr-FR", "fr", "de"} << "de";
    QTest::newRow("unknown-then-german") << QStringList {"x-unknown", "de"} << "de";
    QTest::newRow("english-before-german") << QStringList {"en-US", "en", "de"} << "";
    QTest::newRow("c-locale") << QStringList {"C"} << "";
    QTest::newRow("c-before-german") << QStringList {"C", "de"} << "";
    QTest::newRow("french-only") << QStringList {"fr-FR", "fr"} << "";
    QTest::newRow("nothing-asked") << QStringList {} << "";
}

// The program's texts and Qt's own come in the same language, or both stay English.
void TestTranslators::languageIsChosen()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, language);

    Translators translators(uiLanguages);
    QCOMPARE(translators.language(), language);
    translators.install();
    const bool translated = !language.isEmpty();
    // translate() hands back the source text when no translator knows it, so a difference proves
    // that a translation is in use. One text of the program and one of Qt are tried, and both must
    // agree with the expected language.
    QCOMPARE(QCoreApplication::translate("FingerWindow", "&File") != QLatin1String("&File"),
             translated);
    QCOMPARE(QCoreApplication::translate("QCommandLineParser", "Options:")
                 != QLatin1String("Options:"),
             translated);
}

void TestTranslators::accessKeysAreUniqueInEachMenuAndWindow()
{
    QFETCH(QStringList, languages);
    const Chrome chrome(languages);

    QStringList clashes;
    // Counted so that the test cannot pass by finding nothing to compare. A group counts even when
    // it has no captions; a key counts only when a caption has one.
    int groups = 0;
    int keys = 0;
    for (QWidget *window : chrome.windows()) {
        for (const KeyGroup &group : keyGroups(window)) {
            ++groups;
            QHash<QKeySequence, QString> taken;
            for (const QString &caption : group.captions) {
                // "&File" gives Alt+F; a caption without a marked letter gives an empty sequence
                // and is skipped.
                const QKeySequence key = QKeySequence::mnemonic(caption);
                if (key.isEmpty())
                    continue;
                ++keys;
                if (taken.contains(key)) {
                    clashes << QStringLiteral("%1: \"%2\" and \"%3\" share %4")
                                   .arg(group.name, taken.value(key), caption,
                                        key.toString(QKeySequence::NativeText));
                }
                // Replaces the earlier caption on a clash, so a third one with the same key is
                // reported against the second.
                taken.insert(key, caption);
            }
        }
    }
    // Four windows, the main window's five menus and the mail form's two.
    QVERIFY2(groups >= 11 && keys >= 25, "the menus and windows were not all walked");
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
}

// The dialogs and the main window's query row are laid out in fixed places: every caption
// must show whole there, and none may run into the control beside it.
void TestTranslators::textsFitTheirControls()
{
    QFETCH(QStringList, languages);
    const Chrome chrome(languages);

    QStringList problems;
    for (QWidget *window : chrome.windows()) {
        // Geometry is read only after the window has been exposed, when its layout has been
        // applied.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        for (const QString &problem : fitProblems(window))
            problems << window->windowTitle() + QStringLiteral(": ") + problem;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The German texts really are in use: no menu title is left in English.
void TestTranslators::germanReachesEveryMenu()
{
    QStringList english;
    {
        // The inner scope destroys the English windows and translators before the German ones are
        // made, so the two never exist together; only the titles are carried out.
        const Chrome chrome(English);
        english = menuTitles(chrome);
    }
    const Chrome chrome(German);
    const QStringList german = menuTitles(chrome);
    // Must come before the loop, which indexes both lists with one counter.
    QCOMPARE(german.size(), english.size());
    QVERIFY(english.size() >= 6);
    // Titles are paired by position. One that reads the same in both languages fails, so each
    // German title has to differ.
    for (qsizetype i = 0; i < english.size(); ++i)
        QVERIFY2(german.at(i) != english.at(i), qPrintable(english.at(i)));
}

// The pane is the log, saved and printed as it stands: it reads the same in every language,
// while the status line speaks the user's.
void TestTranslators::paneStaysInEnglishWhileTheStatusIsGerman()
{
    QString englishPane;
    QString englishStatus;
    {
        const Chrome chrome(English);
        englishPane = paneOf(*chrome.main)->text();
        englishStatus = chrome.main->statusText();
    }
    const Chrome chrome(German);
    // Shows that the pane had its greeting, so the comparison below cannot pass on two empty
    // panes.
    QVERIFY(englishPane.contains(QLatin1String("Finger Client Ready!")));
    QCOMPARE(paneOf(*chrome.main)->text(), englishPane);
    QVERIFY2(chrome.main->statusText() != englishStatus, qPrintable(englishStatus));
}

QTEST_MAIN(TestTranslators)
#include "tst_translators.moc"
