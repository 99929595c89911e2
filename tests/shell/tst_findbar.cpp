#include "shell/findbar.h"
#include "shell/fingerwindow.h"

#include "pane/outputpane.h"

#include "shell_windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The host is the parent of pane and bar and deletes them when it goes, so the two pointers are
// not deleted here.
struct Bar
{
    Bar()
    {
        host.resize(600, 300);
        pane = new OutputPane(&host);
        pane->resize(600, 250);
        bar = new FindBar(*pane, &host);
        bar->move(0, 260);
        host.show();
    }
    // Sends one key after the other, so the bar searches again with each letter as it does for a
    // user.
    void type(const QString &text) { QTest::keyClicks(bar->textBox(), text); }
    QString selected() const { return pane->selectedText(); }
    QWidget host;
    OutputPane *pane = nullptr;
    FindBar *bar = nullptr;
};

} // namespace

class TestFindBar : public QObject
{
    Q_OBJECT

private slots:
    void typingSelectsSteppingOffers();
    void matchCaseAndNoMatch();
    void escapeGivesThePaneTheFocus();
    void longCountGoesOnBetweenEvents();
    void longSearchGoesOnBetweenEvents();
    void searchSeesTextThatArrivedSince();
    void editMenuFindOpensTheBar();
    void buttonsDoWhatTheKeysDo_data();
    void buttonsDoWhatTheKeysDo();
};

void TestFindBar::typingSelectsSteppingOffers()
{
    Bar bar;
    bar.pane->appendLine(QStringLiteral("one Fox"));
    bar.pane->appendLine(QStringLiteral("two fox, a foxglove"));
    bar.pane->setSelection(0, 0);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only some platforms, such as X11, have a selection clipboard; elsewhere its checks are left
    // out.
    const bool primary = clipboard->supportsSelection();
    if (primary)
        clipboard->setText(QStringLiteral("older"), QClipboard::Selection);
    bar.bar->open();
    bar.type(QStringLiteral("fo"));
    // "fo" finds "Fox" at 4, since case does not count until the box for it is checked.
    QCOMPARE(bar.pane->selectionStart(), 4);
    bar.type(QStringLiteral("x"));
    QCOMPARE(bar.pane->selectionStart(), 4); // the match grew where it was
    QCOMPARE(bar.bar->resultText(), QStringLiteral("1 of 3"));
    // Matches selected while typing must leave the selection clipboard alone. Stepping with Return
    // does put the match there, as checked below.
    if (primary)
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("older"));

    QTest::keyClick(bar.bar->textBox(), Qt::Key_Return);
    // A line end counts as two characters: 7 for "one Fox", 2 for the line end and 4 for "two "
    // make 13.
    QCOMPARE(bar.pane->selectionStart(), 13);
    QCOMPARE(bar.bar->resultText(), QStringLiteral("2 of 3"));
    if (primary)
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("fox"));
    bar.bar->findNext();
    QCOMPARE(bar.selected(), QStringLiteral("fox"));
    QCOMPARE(bar.bar->resultText(), QStringLiteral("3 of 3"));
    bar.bar->findNext();
    QCOMPARE(bar.selected(), QStringLiteral("Fox"));
    QCOMPARE(bar.bar->resultText(), QStringLiteral("1 of 3, went on from the top"));
    QTest::keyClick(bar.bar->textBox(), Qt::Key_Return, Qt::ShiftModifier);
    // Going back from the first match leads to the last: the second line starts at 9, and "fox" in
    // "foxglove" stands 11 further on.
    QCOMPARE(bar.pane->selectionStart(), 20);
    QCOMPARE(bar.bar->resultText(), QStringLiteral("3 of 3, went on from the bottom"));
}

void TestFindBar::matchCaseAndNoMatch()
{
    Bar bar;
    bar.pane->appendLine(QStringLiteral("one Fox, two fox"));
    bar.pane->setSelection(0, 0);
    bar.bar->open();
    bar.type(QStringLiteral("fox"));
    QCOMPARE(bar.pane->selectionStart(), 4);
    // Checking the box searches again at once: "Fox" at 4 no longer fits, so the match moves to
    // 13.
    bar.bar->matchCaseBox()->setChecked(true);
    QCOMPARE(bar.pane->selectionStart(), 13);
    QCOMPARE(bar.bar->resultText(), QStringLiteral("1 of 1"));
    // The text is now "foxes", which occurs nowhere, so the old selection must go too.
    bar.type(QStringLiteral("es"));
    QCOMPARE(bar.bar->resultText(), QStringLiteral("No match"));
    QCOMPARE(bar.pane->selectionLength(), 0);
    // The bar takes no more than the finder looks for.
    QCOMPARE(bar.bar->textBox()->maxLength(), int(PaneFinder::LongestNeedle));
}

void TestFindBar::escapeGivesThePaneTheFocus()
{
    Bar bar;
    bar.pane->appendLine(QStringLiteral("a match"));
    // A widget has the focus only in an active window, and activation can take a while, which is
    // why the focus checks retry.
    QApplication::setActiveWindow(&bar.host);
    bar.bar->open();
    bar.type(QStringLiteral("match"));
    QTRY_VERIFY(bar.bar->textBox()->hasFocus());
    QTest::keyClick(bar.bar->textBox(), Qt::Key_Escape);
    QVERIFY(bar.bar->isHidden());
    QTRY_VERIFY(bar.pane->hasFocus());
    // Closing the bar leaves the match selected in the pane.
    QCOMPARE(bar.selected(), QStringLiteral("match"));
}

// A count over many megabytes shows the match at once and the total when it has it.
void TestFindBar::longCountGoesOnBetweenEvents()
{
    Bar bar;
    bar.bar->setSliceTime(std::chrono::milliseconds(0)); // a step a slice
    const QString line = QString(75, u'.') + QStringLiteral("hit");
    for (int i = 0; i < 200000; ++i)
        bar.pane->appendLine(line);
    bar.pane->setSelection(0, 0);
    bar.bar->open();
    bar.type(QStringLiteral("hit"));
    QVERIFY2(bar.bar->resultText().endsWith(u'+'), qPrintable(bar.bar->resultText()));
    QVERIFY(bar.bar->resultText().startsWith(QStringLiteral("1 of ")));
    QTRY_COMPARE(bar.bar->resultText(), QStringLiteral("1 of 200,000"));
}

// A search that takes more than a slice says so and lets the window go on between its slices;
// a new search takes the place of the one under way. The needle of the hostile server: pasted,
// it matches nowhere in lines of 4,094 letters that nearly match it everywhere.
void TestFindBar::longSearchGoesOnBetweenEvents()
{
    Bar bar;
    bar.bar->setSliceTime(std::chrono::milliseconds(0)); // a step a slice
    for (int i = 0; i < 512; ++i)
        bar.pane->appendLine(QString(4094, u'a'));
    bar.pane->setSelection(5, 0);
    bar.bar->open();
    QGuiApplication::clipboard()->setText(QString(999, u'a') + u'b');
    bar.bar->textBox()->paste();
    const QString searching = QStringLiteral("Searching\u2026");
    QCOMPARE(bar.bar->resultText(), searching);
    QString seenBetween;
    QTimer::singleShot(0, &bar.host, [&] { seenBetween = bar.bar->resultText(); });
    QTRY_COMPARE(bar.bar->resultText(), QStringLiteral("No match"));
    QCOMPARE(seenBetween, searching);
    QCOMPARE(bar.pane->selectionStart(), 5);

    // Enter while a search runs starts the next one in its place.
    bar.bar->findNext();
    QCOMPARE(bar.bar->resultText(), searching);
    bar.bar->findNext();
    QTRY_COMPARE(bar.bar->resultText(), QStringLiteral("No match"));
    // Typing while it runs: the search for what the box holds now, and its count.
    QTest::keyClick(bar.bar->textBox(), Qt::Key_Backspace);
    QTRY_COMPARE(bar.bar->resultText(), QStringLiteral("1 of 2,048"));
    QCOMPARE(bar.pane->selectionStart(), 5);
    QCOMPARE(bar.pane->selectionLength(), 999);
}

void TestFindBar::searchSeesTextThatArrivedSince()
{
    Bar bar;
    bar.pane->appendLine(QStringLiteral("first mark"));
    bar.pane->setSelection(0, 0);
    bar.bar->open();
    bar.type(QStringLiteral("mark"));
    QCOMPARE(bar.bar->resultText(), QStringLiteral("1 of 1"));
    bar.pane->appendArrival(ArrivedText(QStringLiteral("then a second mark")));
    bar.bar->findNext();
    QCOMPARE(bar.pane->selectionStart(), 26);
    QCOMPARE(bar.bar->resultText(), QStringLiteral("2 of 2"));
}

void TestFindBar::editMenuFindOpensTheBar()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    auto *find = window.findChild<QAction *>(QStringLiteral("findAction"));
    auto *bar = window.findChild<FindBar *>();
    QVERIFY(find && bar);
    auto *edit = window.findChild<QMenu *>(QStringLiteral("editMenu"));
    emit edit->aboutToShow();
    QVERIFY(find->isEnabled());
    QCOMPARE(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    const int paneHeight = paneOf(window)->height();
    find->trigger();
    QVERIFY(bar->isVisible());
    // The bar stands below the pane, which makes room for it.
    QCOMPARE(paneOf(window)->height(), paneHeight - bar->height());
    QCOMPARE(bar->y(), paneOf(window)->geometry().bottom() + 1);
    paneOf(window)->clear();
    emit edit->aboutToShow();
    QVERIFY(!find->isEnabled());
}

// For the mouse, each button does what its key does in the bar, and leaves the focus in the
// find box so the keys go on working; each says what it does and its key.
void TestFindBar::buttonsDoWhatTheKeysDo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("keyName"); // as the tool tip gives it

    QTest::newRow("next") << "findNextButton" << int(Qt::Key_Return) << Qt::KeyboardModifiers()
                          << "Enter";
    QTest::newRow("previous") << "findPreviousButton" << int(Qt::Key_Return)
                              << Qt::KeyboardModifiers(Qt::ShiftModifier) << "Shift+Enter";
    QTest::newRow("close") << "findCloseButton" << int(Qt::Key_Escape) << Qt::KeyboardModifiers()
                           << "Esc";
}

void TestFindBar::buttonsDoWhatTheKeysDo()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, keyName);

    struct Outcome
    {
        qsizetype start = -1;
        QString result;
        bool shown = false;
        bool operator==(const Outcome &other) const
        {
            return start == other.start && result == other.result && shown == other.shown;
        }
    };
    // Three steps from the first of three matches: the steps go round the ends.
    const auto run = [&](bool byButton) {
        Bar bar;
        bar.pane->appendLine(QStringLiteral("fox one"));
        bar.pane->appendLine(QStringLiteral("fox two, fox three"));
        bar.pane->setSelection(1, 0);
        QApplication::setActiveWindow(&bar.host);
        bar.bar->open();
        bar.type(QStringLiteral("fox"));
        auto *clicked = bar.bar->findChild<QToolButton *>(button);
        QList<Outcome> seen;
        for (int i = 0; i < 3 && clicked; ++i) {
            if (byButton)
                QTest::mouseClick(clicked, Qt::LeftButton);
            else
                QTest::keyClick(bar.bar->textBox(), Qt::Key(key), modifiers);
            seen << Outcome {bar.pane->selectionStart(), bar.bar->resultText(),
                             bar.bar->isVisible()};
            if (byButton && bar.bar->isVisible() && !bar.bar->textBox()->hasFocus())
                seen << Outcome {-2, QStringLiteral("the click took the focus"), true};
        }
        return seen;
    };
    const QList<Outcome> byKey = run(false);
    const QList<Outcome> byButton = run(true);
    QCOMPARE(byButton.size(), 3);
    QVERIFY(byButton == byKey);

    Bar bar;
    auto *shown = bar.bar->findChild<QToolButton *>(button);
    QVERIFY(!shown->accessibleName().isEmpty());
    QVERIFY2(shown->toolTip().contains(keyName), qPrintable(shown->toolTip()));
    // The theme's icon, or the caption where the theme has none.
    QVERIFY(!shown->icon().isNull() || shown->toolButtonStyle() == Qt::ToolButtonTextOnly);
}

QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
