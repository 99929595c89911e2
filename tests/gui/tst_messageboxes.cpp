/*
 * Shows real message boxes through QtMessageBoxes and answers them as a user would. Since show
 * returns only once the box is answered, each test first queues a zero-delay timer, whose lambda
 * runs inside the box's own event loop. There it finds the active modal widget, copies what it
 * shows into the test's locals and closes it; most comparisons follow after show has returned.
 */
#include "gui/messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void textIsShownAsWritten();
    void detailsStandBehindTheText_data();
    void detailsStandBehindTheText();
    void confirmationAgreesOnlyByItsButton_data();
    void confirmationAgreesOnlyByItsButton();
};

// A box names hosts, paths and replies from servers: what looks like markup shows as typed.
void TestMessageBoxes::textIsShownAsWritten()
{
    const QString text = QStringLiteral("The folder \"/tmp/<b>logs</b>\" does not exist.");
    QString shown;
    // AutoText lets Qt guess from the content whether a text is markup. Starting from it also
    // makes the last comparison fail if the lambda never read a box.
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // On failure this leaves only the lambda, not the test function; it guards the uses of box
        // below.
        QVERIFY(box);
        shown = box->text();
        format = box->textFormat();
        // Without an answer the box would stay open and show would not return.
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBoxes boxes;
    QCOMPARE(boxes.show(nullptr, text, BoxStyle::Warning), BoxAnswer::Ok);
    QCOMPARE(shown, text);
    QCOMPARE(format, Qt::PlainText);
}

void TestMessageBoxes::detailsStandBehindTheText_data()
{
    QTest::addColumn<QString>("details");
    QTest::newRow("none") << QString();
    QTest::newRow("server-and-reason")
        << QStringLiteral("Mail server: mail.example, port 25\nReason: <b>refused</b>");
}

// Details go behind the box's own button for them, as plain text; the text stays as it is.
void TestMessageBoxes::detailsStandBehindTheText()
{
    QFETCH(QString, details);
    const QString text = QStringLiteral("Unable to establish connection to SMTP server.");
    QString shownText;
    // Not empty, because the row without details expects an empty string and would otherwise pass
    // even if no box was seen.
    QString shownDetails = QStringLiteral("(no box)");
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownText = box->text();
        shownDetails = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    });
    QtMessageBoxes boxes;
    QCOMPARE(boxes.show(nullptr, text, BoxStyle::Warning, QString(), details), BoxAnswer::Ok);
    QCOMPARE(shownText, text);
    QCOMPARE(shownDetails, details);
}

// A box that asks before a step a link may ask for: Enter, which a user may press by habit or
// mid-typing, and Escape answer Cancel; only the OK button agrees.
void TestMessageBoxes::confirmationAgreesOnlyByItsButton_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<BoxAnswer>("answer");
    // QTestData stores a plain literal as a QString, which is what the action column holds.
    QTest::newRow("enter") << "enter" << BoxAnswer::Cancel;
    QTest::newRow("escape") << "escape" << BoxAnswer::Cancel;
    QTest::newRow("window-closed") << "close" << BoxAnswer::Cancel;
    QTest::newRow("cancel-button") << "cancel" << BoxAnswer::Cancel;
    QTest::newRow("ok-button") << "ok" << BoxAnswer::Ok;
}

void TestMessageBoxes::confirmationAgreesOnlyByItsButton()
{
    QFETCH(QString, action);
    QFETCH(BoxAnswer, answer);
    // No buttons and no icon are values the box must not have, so the comparisons at the end also
    // prove that the lambda ran.
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        buttons = box->standardButtons();
        icon = box->icon();
        // Enter presses the default button, so Cancel has to be the default for the enter row to
        // hold.
        QCOMPARE(box->defaultButton(),
                 qobject_cast<QPushButton *>(box->button(QMessageBox::Cancel)));
        // Escape and closing the window both count as a press of the box's escape button, which
        // for a QMessageBox with a Cancel button is Cancel. The last branch presses Cancel for any
        // action it does not know, so a new kind of action needs a branch of its own.
        if (action == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == QLatin1String("close"))
            box->close();
        else
            box->button(action == QLatin1String("ok") ? QMessageBox::Ok : QMessageBox::Cancel)
                ->click();
    });
    QtMessageBoxes boxes;
    QCOMPARE(boxes.show(nullptr, QStringLiteral("Finger h on port 7979?"), BoxStyle::Confirm),
             answer);
    QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(icon, QMessageBox::Question);
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
