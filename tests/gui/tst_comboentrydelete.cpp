/*
 * Opens the list of an editable combo box, presses Delete with various modifiers on a highlighted
 * entry, and checks what is left. Each test builds its own OpenList, whose callback records the
 * rows it is asked about and answers whether the entry may go. The key is sent to the list's view,
 * not to the combo box, and the typed text has to survive the deletions.
 */
#include "gui/comboentrydelete.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct OpenList
{
    explicit OpenList(bool forgets = true)
    {
        combo.setEditable(true);
        combo.addItems({u"alpha"_s, u"bravo"_s, u"charlie"_s});
        // The callback holds this, so the object must stay where it was built; the QComboBox
        // member already rules out copying.
        deleteEntriesByShiftDelete(&combo, [this, forgets](int row) {
            asked << row;
            return forgets;
        });
        combo.show();
        // Set after the items, since adding to an empty combo box makes its first entry current.
        // It matches no entry, so a deletion that touched the edit line would show.
        combo.setEditText(u"typed"_s);
        combo.showPopup();
    }

    // Moves only the view's highlight; the combo box's own current entry and its text are not set.
    void highlight(int row) const
    {
        combo.view()->setCurrentIndex(combo.model()->index(row, combo.modelColumn()));
    }
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << combo.itemText(i);
        return texts;
    }

    QComboBox combo;
    QList<int> asked;
};

} // namespace

class TestComboEntryDelete : public QObject
{
    Q_OBJECT

private slots:
    void shiftDeleteTakesTheHighlightedEntry_data();
    void shiftDeleteTakesTheHighlightedEntry();
    void lastEntryClosesTheList();
    void entryKeptWhenNotForgotten();
};

void TestComboEntryDelete::shiftDeleteTakesTheHighlightedEntry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("highlighted"); // afterwards

    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // The highlight goes to the entry that moves up into the freed row: without bravo, charlie
    // stands at row 1. At the bottom nothing moves up, so it falls back to the new last entry.
    QTest::newRow("top") << 0 << shift << QStringList {u"bravo"_s, u"charlie"_s} << u"bravo"_s;
    QTest::newRow("middle") << 1 << shift << QStringList {u"alpha"_s, u"charlie"_s} << u"charlie"_s;
    QTest::newRow("bottom") << 2 << shift << QStringList {u"alpha"_s, u"bravo"_s} << u"bravo"_s;
    QTest::newRow("keypad-delete") << 1 << (shift | Qt::KeypadModifier)
                                   << QStringList {u"alpha"_s, u"charlie"_s} << u"charlie"_s;
    // Delete alone, or with another modifier, is no deleting key.
    QTest::newRow("delete-alone") << 1 << Qt::KeyboardModifiers()
                                  << QStringList {u"alpha"_s, u"bravo"_s, u"charlie"_s}
                                  << u"bravo"_s;
    QTest::newRow("ctrl-shift-delete")
        << 1 << (shift | Qt::ControlModifier) << QStringList {u"alpha"_s, u"bravo"_s, u"charlie"_s}
        << u"bravo"_s;
}

void TestComboEntryDelete::shiftDeleteTakesTheHighlightedEntry()
{
    QFETCH(int, row);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, left);
    QFETCH(QString, highlighted);

    OpenList list;
    list.highlight(row);
    QTest::keyClick(list.combo.view(), Qt::Key_Delete, modifiers);
    QCOMPARE(list.items(), left);
    // Fewer than three entries left means a deletion was expected, so the callback must have been
    // asked once, for this row; otherwise not at all.
    QCOMPARE(list.asked, left.size() < 3 ? QList<int> {row} : QList<int> {});
    QVERIFY(list.combo.view()->isVisible());
    QCOMPARE(list.combo.view()->currentIndex().data().toString(), highlighted);
    QCOMPARE(list.combo.currentText(), u"typed"_s);
}

void TestComboEntryDelete::lastEntryClosesTheList()
{
    OpenList list;
    for (int left = 3; left > 0; --left) {
        // Checked before each deletion, so the list has to stay open after the first and the
        // second; only the third empties it.
        QVERIFY(list.combo.view()->isVisible());
        list.highlight(0);
        QTest::keyClick(list.combo.view(), Qt::Key_Delete, Qt::ShiftModifier);
    }
    QCOMPARE(list.combo.count(), 0);
    // Waits a while for the list to close, which need not happen within the key press.
    QTRY_VERIFY(!list.combo.view()->isVisible());
    QCOMPARE(list.combo.currentText(), u"typed"_s);
}

void TestComboEntryDelete::entryKeptWhenNotForgotten()
{
    OpenList list(false);
    list.highlight(1);
    QTest::keyClick(list.combo.view(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(list.asked, QList<int> {1});
    QCOMPARE(list.items(), (QStringList {u"alpha"_s, u"bravo"_s, u"charlie"_s}));
    QVERIFY(list.combo.view()->isVisible());
}

QTEST_MAIN(TestComboEntryDelete)
#include "tst_comboentrydelete.moc"
