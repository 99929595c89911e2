#include "fingerserversetup.h"

#include "gui/messageboxes.h"
#include "gui/selectonfocus.h"
#include "gui/twips.h"
#include "gui/windowplacement.h"
#include "profile/fingervalues.h"
#include "profile/profileentries.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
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

// The room a button's style leaves for its caption.
int captionRoom(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = button->autoDefault() || button->isDefault()
                          ? QStyleOptionButton::AutoDefaultButton
                          : QStyleOptionButton::None;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

int captionWidth(const QPushButton *button)
{
    return button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
}

// The buttons were sized for the classic dialog font and English captions. A caption that does
// not fit makes the row step down in size together, as the About box's links do; one still too
// wide at the smallest size widens its button leftwards, and the buttons to its left move over,
// so the row keeps its right edge and its gaps.
void fitButtonRow(const QList<QPushButton *> &row)
{
    constexpr qreal SmallestPointSize = 6.0;
    const auto tooWide = [&] {
        return std::any_of(row.begin(), row.end(), [](const QPushButton *button) {
            return captionWidth(button) > captionRoom(button);
        });
    };
    QFont font = row.constFirst()->font();
    while (tooWide() && font.pointSizeF() > SmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        for (QPushButton *button : row)
            button->setFont(font);
    }
    int shift = 0;
    for (auto button = row.rbegin(); button != row.rend(); ++button) {
        QRect place = (*button)->geometry().translated(-shift, 0);
        const int missing = qMax(0, captionWidth(*button) - captionRoom(*button));
        place.setLeft(place.left() - missing);
        (*button)->setGeometry(place);
        shift += missing;
    }
}

} // namespace

FingerServerSetup::FingerServerSetup(FingerValues &profileValues, MessageBoxes &boxes,
                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      values(profileValues), messageBoxes(boxes)
{
    setWindowTitle(tr("Finger Server Setup"));
    // The classic dialog font size, for which the form's twip sizes were chosen.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    auto *frame = new QGroupBox(tr("Enter your Finger details"), this);
    frame->setGeometry(twipsRect(120, 120, 4215, 2415));

    // Each caption is its box's buddy, which is also the name a screen reader gives the box.
    QLabel *nameLabel = addLabel(frame, tr("Name:"), twipsRect(120, 360, 465, 195));
    nameEdit = new QLineEdit(frame);
    nameEdit->setGeometry(twipsRect(720, 360, 1335, 285));
    nameLabel->setBuddy(nameEdit);
    QLabel *emailLabel = addLabel(frame, tr("Email:"), twipsRect(2280, 360, 420, 195));
    emailEdit = new QLineEdit(frame);
    emailEdit->setGeometry(twipsRect(2880, 360, 1215, 285));
    emailLabel->setBuddy(emailEdit);
    QLabel *urlLabel = addLabel(frame, tr("URL:"), twipsRect(120, 840, 375, 195));
    homepageEdit = new QLineEdit(QStringLiteral("http://"), frame);
    homepageEdit->setGeometry(twipsRect(720, 840, 3375, 285));
    urlLabel->setBuddy(homepageEdit);
    QLabel *descriptionLabel =
        addLabel(frame, tr("General Description:"), twipsRect(120, 1320, 1440, 195));
    descriptionEdit = new QPlainTextEdit(frame);
    descriptionEdit->setGeometry(twipsRect(120, 1560, 3975, 735));
    descriptionEdit->setTabChangesFocus(true);
    descriptionLabel->setBuddy(descriptionEdit);

    auto *note = addLabel(this,
                          tr("When someone fingers you they will receive this "
                             "information"),
                          twipsRect(120, 2600, 2295, 375));
    note->setWordWrap(true);
    note->setGeometry(twipsRect(120, 2600, 2295, 375));
    note->resize(note->width(), qMax(note->height(), note->heightForWidth(note->width())));
    // The buttons reach down to 2940 twips: the form keeps its 120-twip margin below them, and
    // below the note when its wrapped lines need more room.
    setFixedSize(twips(4455), qMax(twips(3060), note->geometry().bottom() + 1 + twips(120)));

    acceptButton = new QPushButton(tr("&OK"), this);
    acceptButton->setGeometry(twipsRect(2520, 2640, 855, 300));
    rejectButton = new QPushButton(tr("&Cancel"), this);
    rejectButton->setGeometry(twipsRect(3480, 2640, 855, 300));
    fitButtonRow({acceptButton, rejectButton});

    for (QLineEdit *box : {nameEdit, emailEdit, homepageEdit})
        box->setMaxLength(std::numeric_limits<int>::max());
    setTabOrder(nameEdit, emailEdit);
    setTabOrder(emailEdit, homepageEdit);
    setTabOrder(homepageEdit, descriptionEdit);
    setTabOrder(descriptionEdit, acceptButton);
    setTabOrder(acceptButton, rejectButton);
    // Typing into a box the user comes to replaces its old value.
    for (QWidget *box :
         std::initializer_list<QWidget *> {nameEdit, emailEdit, homepageEdit, descriptionEdit})
        selectAllOnFocus(box);

    connect(acceptButton, &QPushButton::clicked, this, &FingerServerSetup::okClicked);
    connect(rejectButton, &QPushButton::clicked, this, &QDialog::reject);

    load();
    nameEdit->setFocus();
    centreOnScreen(this);
}

void FingerServerSetup::load()
{
    nameEdit->setText(values.realName);
    emailEdit->setText(values.email);
    homepageEdit->setText(values.homepage);
    descriptionEdit->setPlainText(values.description);
    loadedDescription = descriptionEdit->toPlainText();
}

// The box keeps line ends as LF; the profile keeps CR LF. A description the user did not touch
// goes back exactly as it was stored, whatever line ends it held.
QString FingerServerSetup::descriptionText() const
{
    const QString shown = descriptionEdit->toPlainText();
    if (shown == loadedDescription)
        return values.description;
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void FingerServerSetup::okClicked()
{
    if (nameEdit->text().isEmpty()) {
        messageBoxes.show(this, tr("Please enter your name!"), BoxStyle::Critical);
        nameEdit->setFocus();
        return;
    }
    applyProfileEntries(
        {nameEdit->text(), emailEdit->text(), homepageEdit->text(), descriptionText()}, values);
    accept();
}
