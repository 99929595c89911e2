#include "fingerserversetup.h"

#include "platform/messageboxes.h"
#include "platform/selectonfocus.h"
#include "platform/twips.h"
#include "platform/windowplacement.h"
#include "profile/fingervalues.h"
#include "profile/profileentries.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <limits>

namespace {


QLabel *addLabel(QWidget *parent, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setAutoFillBackground(false);
    // The form's sizes were made for a narrower font: a caption may grow rather than be cut.
    QRect fitted = place;
    fitted.setWidth(qMax(place.width(), label->sizeHint().width()));
    label->setGeometry(fitted);
    return label;
}

} // namespace

FingerServerSetup::FingerServerSetup(FingerValues &values, MessageBoxes &messageBoxes,
                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      values(values), messageBoxes(messageBoxes)
{
    setWindowTitle(QStringLiteral("Finger Server Setup"));
    // The classic dialog font size, for which the form's twip sizes were chosen.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    auto *frame = new QGroupBox(QStringLiteral("Enter your Finger details"), this);
    frame->setGeometry(twipsRect(120, 120, 4215, 2415));

    // Each caption is its box's buddy, which is also the name a screen reader gives the box.
    QLabel *nameLabel = addLabel(frame, QStringLiteral("Name:"), twipsRect(120, 360, 465, 195));
    Text1 = new QLineEdit(frame);
    Text1->setGeometry(twipsRect(720, 360, 1335, 285));
    nameLabel->setBuddy(Text1);
    QLabel *emailLabel =
        addLabel(frame, QStringLiteral("Email:"), twipsRect(2280, 360, 420, 195));
    Text2 = new QLineEdit(frame);
    Text2->setGeometry(twipsRect(2880, 360, 1215, 285));
    emailLabel->setBuddy(Text2);
    QLabel *urlLabel = addLabel(frame, QStringLiteral("URL:"), twipsRect(120, 840, 375, 195));
    Text3 = new QLineEdit(QStringLiteral("http://"), frame);
    Text3->setGeometry(twipsRect(720, 840, 3375, 285));
    urlLabel->setBuddy(Text3);
    QLabel *descriptionLabel = addLabel(frame, QStringLiteral("General Description:"),
                                        twipsRect(120, 1320, 1440, 195));
    Text4 = new QPlainTextEdit(frame);
    Text4->setGeometry(twipsRect(120, 1560, 3975, 735));
    Text4->setTabChangesFocus(true);
    descriptionLabel->setBuddy(Text4);

    auto *note = addLabel(this,
                          QStringLiteral("When someone fingers you they will receive this "
                                         "information"),
                          twipsRect(120, 2600, 2295, 375));
    note->setWordWrap(true);
    note->setGeometry(twipsRect(120, 2600, 2295, 375));
    note->resize(note->width(), qMax(note->height(), note->heightForWidth(note->width())));
    // The buttons reach down to 2940 twips: the form keeps its 120-twip margin below them, and
    // below the note when its wrapped lines need more room.
    setFixedSize(twips(4455), qMax(twips(3060), note->geometry().bottom() + 1 + twips(120)));

    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk->setGeometry(twipsRect(2520, 2640, 855, 300));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setGeometry(twipsRect(3480, 2640, 855, 300));

    for (QLineEdit *box : {Text1, Text2, Text3})
        box->setMaxLength(std::numeric_limits<int>::max());
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, cmdOk);
    setTabOrder(cmdOk, cmdCancel);
    // Typing into a box the user comes to replaces its old value.
    for (QWidget *box : std::initializer_list<QWidget *> {Text1, Text2, Text3, Text4})
        selectAllOnFocus(box);

    connect(cmdOk, &QPushButton::clicked, this, &FingerServerSetup::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    load();
    Text1->setFocus();
    centreOnScreen(this);
}

void FingerServerSetup::load()
{
    Text1->setText(values.realName);
    Text2->setText(values.email);
    Text3->setText(values.homepage);
    Text4->setPlainText(values.description);
    loadedDescription = Text4->toPlainText();
}

// The box keeps line ends as LF; the profile keeps CR LF. A description the user did not touch
// goes back exactly as it was stored, whatever line ends it held.
QString FingerServerSetup::descriptionText() const
{
    const QString shown = Text4->toPlainText();
    if (shown == loadedDescription)
        return values.description;
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void FingerServerSetup::okClicked()
{
    if (Text1->text().isEmpty()) {
        messageBoxes.show(this, QStringLiteral("Please enter your name!"), BoxStyle::Critical);
        Text1->setFocus();
        return;
    }
    applyProfileEntries({Text1->text(), Text2->text(), Text3->text(), descriptionText()},
                        values);
    accept();
}
