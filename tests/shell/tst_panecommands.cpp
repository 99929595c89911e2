/*
 * Checks the pane's context menu and the link text in the status line by sending events to the
 * pane of a fresh window in each test. Text goes in through appendLine, a character position is
 * turned into a point in the viewport, and an event is sent there or a key pressed. The menu opens
 * apart from that call, so openMenu polls for it, and the tests then look up its actions by object
 * name and trigger them. Effects are read from a signal spy, the clipboard, the fixture's list of
 * opened links and the status bar.
 */
#include "shell/fingerwindow.h"
#include "shell/panecommands.h"

#include "pane/outputpane.h"

#include "shell_windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

// The captions of the open context menu, separators as "-".
QStringList captions(const QMenu *menu)
{
    // Texts keep their "&" mnemonic marks, so a moved or lost mnemonic fails the comparison as a
    // changed caption does.
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

QMenu *openMenu(FingerWindow &window)
{
    // Looked up afresh on each poll, since the menu may not exist yet. Null comes back when no
    // visible menu appears within qWaitFor's default timeout, so callers check it before use.
    QMenu *menu = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        menu = window.findChild<QMenu *>(QStringLiteral("paneMenu"));
        return menu && menu->isVisible();
    });
    return shown ? menu : nullptr;
}

// Null when no action has that name. ITEMS turns this into a failure naming the missing item; it
// is a macro because QVERIFY2 returns from the function it stands in, which must be the test
// itself.
QAction *item(QMenu *menu, const char *name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    return nullptr;
}

// The items of the menu by name, each one there.
#define ITEMS(menu, ...)                                                                           \
    for (const char *name : {__VA_ARGS__})                                                         \
        QVERIFY2(item(menu, name), name);

} // namespace

// Qt Test runs each private slot as a test, apart from the _data slots, which supply the rows for
// the slot of the same name.
class TestPaneCommands : public QObject
{
    Q_OBJECT

private slots:
    void rightClickOnAnAddressOffersToFingerIt();
    void keysOpenTheMenuAtTheCaret_data();
    void keysOpenTheMenuAtTheCaret();
    void plainTextOffersTheEditItemsOnly();
    void longTargetIsElidedInTheStatusLine();
    void lookAlikeHostShowsItsAsciiForm_data();
    void lookAlikeHostShowsItsAsciiForm();
};

void TestPaneCommands::rightClickOnAnAddressOffersToFingerIt()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane &pane = *paneOf(window);
    const QString line = QStringLiteral("mail bob@example.org now");
    pane.appendLine(line);
    const qsizetype at = pane.paneText().lineStart(pane.paneText().lineCount() - 2) + 7;
    // Scrolling comes first, because characterRect gives viewport coordinates that scrolling
    // changes.
    pane.scrollToShow(at);
    const QPoint point = pane.characterRect(at).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, point, pane.viewport()->mapToGlobal(point));
    QApplication::sendEvent(pane.viewport(), &click);
    QMenu *menu = openMenu(window);
    QVERIFY(menu);
    QCOMPARE(captions(menu),
             (QStringList {"&Copy", "Selec&t All", "&Find...", "-", "F&inger bob@example.org"}));
    ITEMS(menu, "copyAction", "fingerAddressAction");
    // The Edit menu's rules: nothing is selected, so there is nothing to copy.
    QVERIFY(!item(menu, "copyAction")->isEnabled());
    // The spy must exist before the trigger, as it records only later emissions.
    QSignalSpy asked(&window, &FingerWindow::queryRequested);
    item(menu, "fingerAddressAction")->trigger();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toString(), QStringLiteral("bob@example.org"));
}

void TestPaneCommands::keysOpenTheMenuAtTheCaret_data()
{
    QTest::addColumn<bool>("menuKey");
    QTest::newRow("Menu key") << true;
    QTest::newRow("Shift+F10") << false;
}

// By the keys the menu is about the link at the caret or in the selection, and opens there,
// wherever the pointer is.
void TestPaneCommands::keysOpenTheMenuAtTheCaret()
{
    QFETCH(bool, menuKey);
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane &pane = *paneOf(window);
    const QString line = QStringLiteral("see https://a.org/x?y=1&z=2 there");
    pane.appendLine(line);
    const qsizetype lineStart = pane.paneText().lineStart(pane.paneText().lineCount() - 2);
    // The selection starts two characters before the link, which begins at offset 4, so its start
    // alone would not find the link.
    pane.setSelection(lineStart + 2, 6); // "e http", into the link
    pane.setFocus();
    if (menuKey) {
        // The event carries a position of its own, global 5,5; the check against the caret below
        // tells whether the menu ignored it.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(5, 5));
        QApplication::sendEvent(pane.viewport(), &key);
    } else {
        QTest::keyClick(&pane, Qt::Key_F10, Qt::ShiftModifier);
    }
    QMenu *menu = openMenu(window);
    QVERIFY(menu);
    const QPoint caret =
        pane.viewport()->mapToGlobal(pane.characterRect(pane.caretPosition()).bottomLeft());
    // The distance is the sum of both offsets: 3 across and 4 down passes, 4 and 4 does not.
    QVERIFY2((menu->pos() - caret).manhattanLength() < 8,
             qPrintable(QStringLiteral("%1,%2 not %3,%4")
                            .arg(menu->pos().x())
                            .arg(menu->pos().y())
                            .arg(caret.x())
                            .arg(caret.y())));
    QCOMPARE(captions(menu), (QStringList {"&Copy", "Selec&t All", "&Find...", "-", "&Open Link",
                                           "Copy Link &Address"}));
    ITEMS(menu, "copyAction", "copyLinkAction", "openLinkAction");
    QVERIFY(item(menu, "copyAction")->isEnabled());
    // The selection is only "e http", so the full address on the clipboard shows that this item
    // copies the link and not the selection.
    item(menu, "copyLinkAction")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://a.org/x?y=1&z=2"));
    item(menu, "openLinkAction")->trigger();
    QCOMPARE(fixture.urls.opened, QStringList {QStringLiteral("https://a.org/x?y=1&z=2")});
}

void TestPaneCommands::plainTextOffersTheEditItemsOnly()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane &pane = *paneOf(window);
    pane.setSelection(0, 5);
    pane.setFocus();
    QTest::keyClick(&pane, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = openMenu(window);
    QVERIFY(menu);
    QCOMPARE(captions(menu), (QStringList {"&Copy", "Selec&t All", "&Find..."}));
    // A known text goes in first: if Copy did nothing, "before" would still be there and the
    // comparison would fail.
    fixture.clipboard.setText(QStringLiteral("before"));
    ITEMS(menu, "copyAction");
    item(menu, "copyAction")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), pane.selectedText());
    menu->close();
    // F10 alone is no menu key.
    QTest::keyClick(&pane, Qt::Key_F10);
    // Gives a wrongly opened menu time to appear. The closed one must be deleted by then too,
    // since findChild also finds hidden menus.
    QTest::qWait(50);
    QVERIFY(!window.findChild<QMenu *>(QStringLiteral("paneMenu")));
}

// The target of a link under the pointer fits the status line, its middle left out, and the
// query's own status comes back when the pointer leaves the link.
void TestPaneCommands::longTargetIsElidedInTheStatusLine()
{
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane &pane = *paneOf(window);
    // 14 + 1500 + 4 = 1518 characters, far wider than the status line.
    const QString target =
        QStringLiteral("https://a.org/") + QString(1500, u'x') + QStringLiteral("/end");
    pane.appendLine(target);
    const qsizetype start = pane.paneText().lineStart(pane.paneText().lineCount() - 2);
    pane.scrollToShow(start);
    const QString status = window.statusText();
    // A move with no button down is plain hovering; the real pointer stays where it is.
    const auto moveTo = [&](const QPoint &point) {
        QMouseEvent move(QEvent::MouseMove, point, pane.viewport()->mapToGlobal(point),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pane.viewport(), &move);
    };
    moveTo(pane.characterRect(start + 2).center());
    const QString shown = window.statusBar()->currentMessage();
    QVERIFY(shown.startsWith(QStringLiteral("https://a.org/x")));
    QVERIFY(shown.endsWith(QStringLiteral("x/end")));
    QVERIFY(shown.contains(QChar(0x2026)));
    // Measured in pixels with the bar's own font, since a character count says nothing about the
    // fit.
    QVERIFY(QFontMetrics(window.statusBar()->font()).horizontalAdvance(shown)
            <= window.statusBar()->width());
    // The link is shown as the bar's temporary message, so the window's own status text stays
    // unchanged beneath it.
    QCOMPARE(window.statusText(), status);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pane.viewport(), &leave);
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    QCOMPARE(window.statusText(), status);
}

// A link whose host looks like another's shows the ASCII form of its host after the target, and
// that form stays in sight however long the target is.
void TestPaneCommands::lookAlikeHostShowsItsAsciiForm_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<QString>("shownEnd");
    QTest::newRow("cyrillic-a") << QString::fromUtf8("http://\u0430pple.com/")
                                << QString::fromUtf8("http://\u0430pple.com/")
                                << QStringLiteral(" (xn--pple-43d.com)");
    // The end expected here has target text right before the bracket, so the cut must fall inside
    // the target and spare the ASCII form.
    QTest::newRow("long-target") << QString::fromUtf8("http://\u0430pple.com/")
                                        + QString(1500, u'x')
                                 << QString::fromUtf8("http://\u0430pple.com/x")
                                 << QStringLiteral("xxx (xn--pple-43d.com)");
    QTest::newRow("mail-address") << QString::fromUtf8("mailto:ann@b\u00fccher.de")
                                  << QString::fromUtf8("mailto:ann@b\u00fccher.de")
                                  << QStringLiteral(" (xn--bcher-kva.de)");
    // The expected end is the target's own, so a bracketed form added to a plain ASCII host fails
    // the row.
    QTest::newRow("ascii-host") << QStringLiteral("http://apple.com/")
                                << QStringLiteral("http://apple.com/")
                                << QStringLiteral("apple.com/");
}

void TestPaneCommands::lookAlikeHostShowsItsAsciiForm()
{
    QFETCH(QString, link);
    QFETCH(QString, shownStart);
    QFETCH(QString, shownEnd);
    WindowFixture fixture;
    FingerWindow &window = fixture.window();
    OutputPane &pane = *paneOf(window);
    pane.appendLine(link);
    const qsizetype start = pane.paneText().lineStart(pane.paneText().lineCount() - 2);
    pane.scrollToShow(start);
    const QPoint point = pane.characterRect(start + 2).center();
    QMouseEvent move(QEvent::MouseMove, point, pane.viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &move);
    const QString shown = window.statusBar()->currentMessage();
    // Start and end are checked apart, because how much of a long target's middle is dropped
    // depends on font and width.
    QVERIFY2(shown.startsWith(shownStart), qPrintable(shown));
    QVERIFY2(shown.endsWith(shownEnd), qPrintable(shown));
    QVERIFY(QFontMetrics(window.statusBar()->font()).horizontalAdvance(shown)
            <= window.statusBar()->width());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestPaneCommands)
#include "tst_panecommands.moc"
