/*
 * Runs QtSaveFileDialog through its modal windows and checks the path that askSavePath() hands
 * back. That call returns only when the windows are done with, so a test builds its DialogDriver
 * first; the driver's timer goes on firing while a window is up and runs one scripted step per
 * window. A step reads or fills in the file dialog, or answers the overwrite question, which is a
 * real QMessageBox. The warning about a missing folder goes through ScriptedMessageBoxes instead
 * and is checked there after the call.
 */
#include "gui/savefiledialog.h"
#include "scriptedmessageboxes.h"

#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <functional>

namespace {

// Works the modal dialogs of the save dialog as a person would: each step runs once the
// next modal window is up.
class DialogDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *modal)>;

    // Polling starts here, so the driver must exist before the blocking askSavePath() call and
    // outlive it.
    explicit DialogDriver(QList<Step> script) : steps(std::move(script))
    {
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // A step that failed leaves its window open: close it rather than hang the test.
            if (modal && sinceStep.hasExpired(20000)) {
                // The clock is not restarted here, so once 20 seconds have passed without a step,
                // further windows are closed too and the blocked call can unwind.
                modal->close();
                return;
            }
            // A window stays up for many ticks of 10 ms; comparing it with the last one keeps a
            // step from running twice on it. Going back to the file dialog after the question
            // counts as a change and takes the next step.
            if (!modal || modal == lastModal || steps.isEmpty())
                return;
            sinceStep.start();
            lastModal = modal;
            // Run the step on its own, so that a window it opens does not block this timer.
            QTimer::singleShot(0, modal, [modal, step = steps.takeFirst()] { step(modal); });
        });
        sinceStep.start();
        poll.start();
    }

    QList<Step> steps;

private:
    QTimer poll;
    QElapsedTimer sinceStep;
    // Turns null when the window is destroyed, so a new window at the same address is not mistaken
    // for the old one.
    QPointer<QWidget> lastModal;
};

QFileDialog *fileDialog(QWidget *modal)
{
    return qobject_cast<QFileDialog *>(modal);
}

// The name belongs to a child of Qt's own file dialog. A native dialog has no such widget, and the
// result is then null.
QLineEdit *nameEdit(QWidget *modal)
{
    return modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QString typedName(QWidget *modal)
{
    return nameEdit(modal) ? nameEdit(modal)->text() : QString();
}

// Types a full path into the name box and presses Save.
void typeAndSave(QWidget *modal, const QString &path)
{
    // A failing QVERIFY returns from this helper only; the calling step carries on.
    QVERIFY(fileDialog(modal));
    QVERIFY(nameEdit(modal));
    nameEdit(modal)->setText(path);
    // QFileDialog makes accept() protected, QDialog has it public. The call is virtual, so
    // QFileDialog's own handling still runs.
    static_cast<QDialog *>(modal)->accept(); // as the Save button does
}

} // namespace

class tst_SaveFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void offersTheNameInTheFolderAndReturnsTheFullPath();
    void cancelGivesEmptyPath();
    void missingFolderIsRefusedAndAskedAgain();
    void asksBeforeOverwriting_data();
    void asksBeforeOverwriting();
};

void tst_SaveFileDialog::offersTheNameInTheFolderAndReturnsTheFullPath()
{
    QTemporaryDir dir;
    QTemporaryDir folder;
    // Lies in another folder than the one the dialog opens in, so the result shows that a typed
    // full path wins over the current folder.
    const QString chosen = dir.filePath("mine.txt");
    QString offered;
    QString openedIn;
    DialogDriver driver({[&](QWidget *modal) {
        QVERIFY(fileDialog(modal));
        QCOMPARE(fileDialog(modal)->acceptMode(), QFileDialog::AcceptSave);
        offered = typedName(modal);
        openedIn = fileDialog(modal)->directory().absolutePath();
        typeAndSave(modal, chosen);
    }});
    ScriptedMessageBoxes boxes;
    QtSaveFileDialog dialog(boxes);
    QCOMPARE(dialog.askSavePath(nullptr, folder.path(), "Finger Wumble Log.txt"), chosen);
    QCOMPARE(offered, QString("Finger Wumble Log.txt"));
    QCOMPARE(openedIn, folder.path());
    QCOMPARE(boxes.shown.size(), 0);
}

void tst_SaveFileDialog::cancelGivesEmptyPath()
{
    DialogDriver driver({[](QWidget *modal) { modal->close(); }});
    ScriptedMessageBoxes boxes;
    QtSaveFileDialog dialog(boxes);
    QCOMPARE(dialog.askSavePath(nullptr, QDir::tempPath(), "Finger Wumble Log.txt"), QString());
}

void tst_SaveFileDialog::missingFolderIsRefusedAndAskedAgain()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing/log.txt");
    const QString good = dir.filePath("log.txt");
    // The second step needs a window other than the first, so it runs only if the dialog comes up
    // anew after the refusal.
    DialogDriver driver({
        [&](QWidget *modal) { typeAndSave(modal, missing); },
        [&](QWidget *modal) { typeAndSave(modal, good); },
    });
    ScriptedMessageBoxes boxes;
    QtSaveFileDialog dialog(boxes);
    QCOMPARE(dialog.askSavePath(nullptr, QDir::tempPath(), "Finger Wumble Log.txt"), good);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].style, BoxStyle::Warning);
    QVERIFY2(boxes.shown[0].text.contains("does not exist"), qPrintable(boxes.shown[0].text));
}

void tst_SaveFileDialog::asksBeforeOverwriting_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replace") << true;
    QTest::newRow("keep") << false;
}

void tst_SaveFileDialog::asksBeforeOverwriting()
{
    QFETCH(bool, replace);
    QTemporaryDir dir;
    const QString existing = dir.filePath("old.txt");
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An empty file is enough: the question depends on the file being there.
    file.close();
    bool asked = false;
    DialogDriver driver({
        [&](QWidget *modal) { typeAndSave(modal, existing); },
        [&](QWidget *modal) {
            auto *question = qobject_cast<QMessageBox *>(modal);
            QVERIFY(question);
            asked = true;
            question->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        },
        [&](QWidget *modal) {
            // Not replaced: the dialog is still open, and the user gives up.
            QVERIFY(fileDialog(modal));
            modal->close();
        },
    });
    ScriptedMessageBoxes boxes;
    QtSaveFileDialog dialog(boxes);
    // With "replace" the third step is left over, as the dialog has already closed; with "keep" it
    // closes the dialog and the path is empty.
    QCOMPARE(dialog.askSavePath(nullptr, QDir::tempPath(), "Finger Wumble Log.txt"),
             replace ? existing : QString());
    // Without this the "replace" row would also pass if the file were accepted with no question.
    QVERIFY(asked);
}

QTEST_MAIN(tst_SaveFileDialog)
#include "tst_savefiledialog.moc"
