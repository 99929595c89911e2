/*
 * Checks when a box fitted with selectAllOnFocus() selects its text: on arrival by Tab or click,
 * but not after a drag, nor when the focus comes back from another window or a popup. Each test
 * runs once for each of three kinds of box. Window builds the kind asked for and hides the
 * differences between them, so that the tests can read the selection, place the caret and aim the
 * mouse in one way. The tests depend on real focus, so they wait for the window to be active
 * before they act.
 */
#include "gui/selectonfocus.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with a box before the one under test, so the focus can come to it by Tab.
struct Window
{
    explicit Window(const QString &kind)
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(QStringLiteral("before"), &window);
        layout->addWidget(before);
        if (kind == QLatin1String("line")) {
            box = new QLineEdit(QStringLiteral("old value"), &window);
        } else if (kind == QLatin1String("text")) {
            auto *text = new QPlainTextEdit(QStringLiteral("old value"), &window);
            // Without this, Tab would be typed into the text, and the focus could not leave the
            // box by Tab or Backtab.
            text->setTabChangesFocus(true);
            box = text;
        } else {
            auto *combo = new QComboBox(&window);
            // A combo box has no line edit until it is editable, and the helpers below use that
            // line edit without a check.
            combo->setEditable(true);
            combo->addItem(QStringLiteral("old value"));
            box = combo;
        }
        layout->addWidget(box);
        selectAllOnFocus(box);
        window.resize(300, 200);
        window.show();
    }

    // What takes the keys and the clicks inside the box.
    QWidget *textArea() const
    {
        if (auto *combo = qobject_cast<QComboBox *>(box))
            return combo->lineEdit();
        // A text edit gets its mouse events on the viewport, and cursorForPosition() takes
        // viewport coordinates too.
        if (auto *text = qobject_cast<QPlainTextEdit *>(box))
            return text->viewport();
        return box;
    }

    QString selected() const
    {
        if (auto *combo = qobject_cast<QComboBox *>(box))
            return combo->lineEdit()->selectedText();
        if (auto *text = qobject_cast<QPlainTextEdit *>(box))
            return text->textCursor().selectedText();
        // The cast holds because the constructor makes no fourth kind of box.
        return static_cast<QLineEdit *>(box)->selectedText();
    }

    // This also drops any selection, so text found selected later must have been selected anew.
    void placeCaretAfter(int characters) const
    {
        if (auto *combo = qobject_cast<QComboBox *>(box)) {
            combo->lineEdit()->setCursorPosition(characters);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(box)) {
            QTextCursor cursor = text->textCursor();
            cursor.setPosition(characters);
            text->setTextCursor(cursor);
        } else {
            static_cast<QLineEdit *>(box)->setCursorPosition(characters);
        }
    }

    // A point in the text area between the given character and the next.
    QPoint pointAfter(int characters) const
    {
        QWidget *area = textArea();
        // Tries each column from the left, going up from the middle in steps of two. A one-line
        // box is hit near its middle, the multi-line box only higher up, where its single line
        // stands.
        for (int x = 0; x < area->width(); ++x) {
            for (int y = area->height() / 2; y > 0; y -= 2) {
                const QPoint point(x, y);
                if (auto *text = qobject_cast<QPlainTextEdit *>(box)) {
                    if (text->cursorForPosition(point).position() == characters)
                        return point;
                } else if (qobject_cast<QLineEdit *>(area)->cursorPositionAt(point) == characters) {
                    return point;
                }
            }
        }
        // A null point means that none was found. It cannot be mistaken for a hit, as y stays
        // above 0 in the loop.
        return QPoint();
    }

    bool focusOn(QWidget *widget)
    {
        // A widget has the focus only while its window is active, so the window comes first; false
        // means that one of the two waits ran out.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        widget->setFocus();
        return QTest::qWaitFor([widget] { return widget->hasFocus(); });
    }

    QWidget window;
    // Both boxes are children of the window, which deletes them.
    QLineEdit *before = nullptr;
    QWidget *box = nullptr;
};

} // namespace

class TestSelectOnFocus : public QObject
{
    Q_OBJECT

private slots:
    void boxKinds_data();
    // Qt Test finds a test's rows by its name with _data added, so each test needs a forwarder of
    // its own to the shared rows. It does not run functions with that ending as tests.
    void tabAndBacktabSelectAll_data() { boxKinds_data(); }
    void tabAndBacktabSelectAll();
    void clickSelectsAllUnlessItSelects_data() { boxKinds_data(); }
    void clickSelectsAllUnlessItSelects();
    void reactivationKeepsTheCaret_data() { boxKinds_data(); }
    void reactivationKeepsTheCaret();
    void closedPopupKeepsTheCaret_data() { boxKinds_data(); }
    void closedPopupKeepsTheCaret();
};

void TestSelectOnFocus::boxKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("line-edit") << "line";
    QTest::newRow("multi-line") << "text";
    QTest::newRow("editable-combo") << "combo";
}

void TestSelectOnFocus::tabAndBacktabSelectAll()
{
    QFETCH(QString, kind);
    Window w(kind);
    QVERIFY(w.focusOn(w.before));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(w.box->hasFocus());
    QCOMPARE(w.selected(), QStringLiteral("old value"));

    // Clears the first selection, so that the second check cannot pass on what was left of it.
    w.placeCaretAfter(3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(w.before->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(w.box->hasFocus());
    QCOMPARE(w.selected(), QStringLiteral("old value"));

    // Typing replaces the old value.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
    QVERIFY(w.selected().isEmpty());
}

void TestSelectOnFocus::clickSelectsAllUnlessItSelects()
{
    QFETCH(QString, kind);
    Window w(kind);
    QVERIFY(w.focusOn(w.before));
    QWidget *area = w.textArea();
    const QPoint start = w.pointAfter(0);
    const QPoint afterOld = w.pointAfter(3);
    // Fails here if no such point was found, rather than clicking in the corner.
    QVERIFY(!afterOld.isNull());

    QTest::mouseClick(area, Qt::LeftButton, {}, afterOld);
    QTRY_VERIFY(w.box->hasFocus());
    QCOMPARE(w.selected(), QStringLiteral("old value"));

    // A drag into a box that has not the focus keeps the part it selected.
    w.placeCaretAfter(0);
    QVERIFY(w.focusOn(w.before));
    QTest::mousePress(area, Qt::LeftButton, {}, start);
    // A move within a drag has no button as its cause but the left one among those held, so the
    // event is built by hand with both.
    QMouseEvent drag(QEvent::MouseMove, afterOld, area->mapToGlobal(afterOld), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drag);
    QTest::mouseRelease(area, Qt::LeftButton, {}, afterOld);
    // From before the first character to after the third of "old value" is "old".
    QCOMPARE(w.selected(), QStringLiteral("old"));
}

// Another window comes to the front and goes again: the user's caret stays where it was.
void TestSelectOnFocus::reactivationKeepsTheCaret()
{
    QFETCH(QString, kind);
    Window w(kind);
    QVERIFY(w.focusOn(w.box));
    w.placeCaretAfter(3);
    // Focusing the box may have selected everything, so the test makes sure that it starts from a
    // bare caret.
    QVERIFY(w.selected().isEmpty());

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // If the box had kept the focus, the last check would prove nothing.
    QVERIFY(!w.box->hasFocus());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Nothing here calls setFocus(): Qt gives the focus back to the box as its window becomes
    // active, perhaps a little later, hence the wait.
    QTRY_VERIFY(w.box->hasFocus());
    QVERIFY(w.selected().isEmpty());
}

void TestSelectOnFocus::closedPopupKeepsTheCaret()
{
    QFETCH(QString, kind);
    Window w(kind);
    QVERIFY(w.focusOn(w.box));
    w.placeCaretAfter(3);

    QMenu popup;
    popup.addAction(QStringLiteral("an item"));
    // Unlike exec(), popup() returns at once, so the test itself can wait for the menu and close
    // it.
    popup.popup(w.window.mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(popup.isVisible());
    popup.close();
    QTRY_VERIFY(w.box->hasFocus());
    QVERIFY(w.selected().isEmpty());
}

QTEST_MAIN(TestSelectOnFocus)
#include "tst_selectonfocus.moc"
