#include "messageboxes.h"

#include <QCoreApplication>
#include <QMessageBox>

QString applicationTitle()
{
    return QCoreApplication::translate("MessageBoxes", "Finger Wumble");
}

BoxAnswer QtMessageBoxes::show(QWidget *parent, const QString &text, BoxStyle style,
                               const QString &title)
{
    QMessageBox box(parent);
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    // The texts name hosts, paths and server replies: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // An address or a reason in a box can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (style) {
    case BoxStyle::Critical:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxStyle::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxStyle::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    default:
        return style == BoxStyle::Question ? BoxAnswer::No : BoxAnswer::Ok;
    }
}
