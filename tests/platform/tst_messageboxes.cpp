/*
 * Opens a warning box through QtMessageBoxes with HTML tags in its text, and reads from the open
 * box what it shows and in which format.
 */
#include "platform/messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void textIsShownAsWritten();
};

// A box names hosts, paths and replies from servers: what looks like markup shows as typed.
void TestMessageBoxes::textIsShownAsWritten()
{
    const QString text = QStringLiteral("The folder \"/tmp/<b>logs</b>\" does not exist.");
    QString shown;
    // Starts as something other than the expected PlainText, so the last check fails if the box
    // was never read.
    Qt::TextFormat format = Qt::AutoText;
    // show() returns only once the box is answered, so the timer is set beforehand and fires in
    // the box's event loop.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBoxes boxes;
    QCOMPARE(boxes.show(nullptr, text, BoxStyle::Warning), BoxAnswer::Ok);
    QCOMPARE(shown, text);
    QCOMPARE(format, Qt::PlainText);
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
