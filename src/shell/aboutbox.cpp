/*
 * Builds a fixed-size dialog whose children are placed by hand from twip rectangles, with no
 * layout. The constructor fixes the size, has buildControls() create the children, then centres
 * the box. The two link labels are sized to their text and then fitted against each other in one
 * row. A click on either runs its stored handler, which leads through the dialog to the URL opener
 * or to the mail form callback.
 */
#include "aboutbox.h"

#include "fingerwumbleversion.h"

#include "weblinks.h"

#include "gui/twips.h"
#include "gui/windowplacement.h"
#include "mail/maker.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

// The size the box's labels and button were designed for.
constexpr qreal BodyPointSize = 8.25;

QFont sansFont(qreal pointSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// A label that reacts to a click: pressed and released over it with the left button.
class ClickableLabel : public QLabel
{
public:
    ClickableLabel(const QString &text, std::function<void()> handler, QWidget *parent)
        : QLabel(text, parent), onClick(std::move(handler))
    {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // A press of another button clears the flag too, so left down, right down, left up runs
        // nothing.
        pressed = event->button() == Qt::LeftButton;
        QLabel::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the label that got the press even when the pointer has left it,
        // so the position is checked: dragging off before letting go cancels the click.
        const bool clicked = pressed && event->button() == Qt::LeftButton
                             && rect().contains(event->position().toPoint());
        pressed = false;
        QLabel::mouseReleaseEvent(event);
        // The handler comes last, with the flag cleared and QLabel done with the event, because it
        // may open a modal form and return only when that closes.
        if (clicked)
            onClick();
    }

private:
    std::function<void()> onClick;
    bool pressed = false;
};

void makeLink(QLabel *label)
{
    label->setTextFormat(Qt::PlainText); // an address, shown as it is

    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
}

// Labels keep their designed top-left corner and grow or shrink to their text.
void placeSizedToText(QLabel *label, const QRect &designed)
{
    label->move(designed.topLeft());
    // Measures with the current text and font, so both must be set before this call; the designed
    // width and height are not used.
    label->adjustSize();
}

// The address labels share one row: the web label keeps to the box's right edge, and when the
// desktop's font is too wide for both, they step down in size together until they fit.
void fitLinkRow(QLabel *mailLink, QLabel *webLink, int boxWidth)
{
    constexpr int Gap = 8;
    constexpr qreal SmallestPointSize = 6.0;
    const int rightEdge = boxWidth - twips(60);
    const int designedLeft = webLink->x();
    // Worked out anew on each call, as the label's width shrinks with the font. With a right edge
    // of 328 and a designed left of 176, a label 160 wide starts at 168, while one 140 wide stays
    // at 176.
    auto webLeft = [&] { return std::min(designedLeft, rightEdge - webLink->width()); };
    QFont font = mailLink->font();
    while (mailLink->x() + mailLink->width() + Gap > webLeft()
           && font.pointSizeF() > SmallestPointSize) {
        // From 8.25 points this takes at most nine steps to reach 6, where the loop ends even if
        // the gap is still too small.
        font.setPointSizeF(font.pointSizeF() - 0.25);
        mailLink->setFont(font);
        webLink->setFont(font);
        mailLink->adjustSize();
        webLink->adjustSize();
    }
    webLink->move(webLeft(), webLink->y());
}

QString noticeText()
{
    return QCoreApplication::translate("AboutBox", "A finger client and server");
}

QString legalText()
{
    // A free function has no tr() of its own; naming the context "AboutBox" files the text with
    // the strings the class translates.
    return QCoreApplication::translate(
        "AboutBox",
        "Free software: you may give it away and change it under the GNU General Public "
        "License, version 3 or later. Provided as it is, without warranty of any kind.");
}

} // namespace

QIcon fingerWumbleIcon()
{
    return QIcon(QStringLiteral(":/icons/finger-wumble.svg"));
}

AboutBox::AboutBox(UrlOpener &opener, MailFormOpener openMailForm, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), urlOpener(opener),
      mailFormOpener(std::move(openMailForm))
{
    setWindowTitle(tr("About...."));
    // The designed size is taken as the inside of the box: the window manager's frame comes
    // on top of it, so nothing of the notice at the bottom is cut off.
    setFixedSize(twips(4980), twips(2280));
    // Must follow setFixedSize(), because the link row is fitted to width().
    buildControls();
    centreOnScreen(this);
}

void AboutBox::buildControls()
{
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("iconLabel"));
    const QRect pictureRect = twipsRect(120, 105, 480, 480);
    picture->setPixmap(fingerWumbleIcon().pixmap(pictureRect.size()));
    picture->setGeometry(pictureRect);
    picture->setAccessibleName(tr("Finger Wumble icon"));

    auto *title = new QLabel(tr("Finger Wumble"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(14.25);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    placeSizedToText(title, twipsRect(720, 105, 1965, 330));

    auto *version = new QLabel(tr("Version %1").arg(QStringLiteral(FINGER_WUMBLE_VERSION)), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setTextFormat(Qt::PlainText);
    version->setFont(sansFont(BodyPointSize, false));
    placeSizedToText(version, twipsRect(720, 465, 1965, 195));

    auto *notice = new QLabel(noticeText(), this);
    notice->setObjectName(QStringLiteral("noticeLabel"));
    notice->setFont(sansFont(9.75, true));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // This rectangle reaches down to 1170 twips, past the top of the link row at 1050. The links
    // are created later and so lie above the notice; made in the other order, it would cover their
    // upper part and take the clicks there.
    notice->setGeometry(twipsRect(720, 705, 3375, 465));

    auto *mailLink = new ClickableLabel(
        tr("Email: %1").arg(makerMailbox()), [this] { mailLinkClicked(); }, this);
    mailLink->setObjectName(QStringLiteral("mailLink"));
    mailLink->setFont(sansFont(BodyPointSize, false));
    makeLink(mailLink);
    placeSizedToText(mailLink, twipsRect(240, 1050, 1575, 195));

    auto *webLink = new ClickableLabel(
        aboutWebText(), [this] { webLinkClicked(); }, this);
    webLink->setObjectName(QStringLiteral("webLink"));
    webLink->setFont(sansFont(BodyPointSize, false));
    makeLink(webLink);
    placeSizedToText(webLink, twipsRect(2640, 1050, 2025, 195));
    fitLinkRow(mailLink, webLink, width());

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("rule"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(twipsRect(0, 1365, 4935, 30));

    auto *legal = new QLabel(legalText(), this);
    legal->setObjectName(QStringLiteral("legalLabel"));
    legal->setFont(sansFont(BodyPointSize, false));
    legal->setWordWrap(true);
    legal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    legal->setGeometry(twipsRect(60, 1470, 4875, 750));

    auto *ok = new QPushButton(tr("&OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setFont(sansFont(BodyPointSize, false));
    ok->setGeometry(twipsRect(4080, 105, 855, 330));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

void AboutBox::mailLinkClicked()
{
    // An empty std::function would throw when called, so a box built without a mail form has a
    // link that does nothing.
    if (mailFormOpener)
        mailFormOpener(this);
}

void AboutBox::webLinkClicked()
{
    openWebPage(urlOpener, webIndexPage());
}
