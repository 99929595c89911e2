#include "messageboxes.h"

#include <QCoreApplication>
#include <QMessageBox>

QString applicationTitle()
{
    return QCoreApplication::translate("MessageBoxes", "Finger Wumble");
}

BoxAnswer QtMessageBoxes::show(QWidget *parent, const QString &text, BoxStyle style,
                               const QString &title, const QString &details)
{
    QMessageBox box(parent);
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    // The texts name hosts, paths and server replies: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // An address or a reason in a box can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shown as plain text, behind the box's own button for it.
    if (!details.isEmpty())
        box.setDetailedText(details);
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
    case BoxStyle::Confirm:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Enter, or a key pressed by habit, must not agree to what the box asks.
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return BoxAnswer::Ok;
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    case QMessageBox::Cancel:
        return BoxAnswer::Cancel;
    default:
        // A box closed without a button answers as its safe button would.
        switch (style) {
        case BoxStyle::Question:
            return BoxAnswer::No;
        case BoxStyle::Confirm:
            return BoxAnswer::Cancel;
        case BoxStyle::Critical:
        case BoxStyle::Warning:
            break;
        }
        return BoxAnswer::Ok;
    }
}
