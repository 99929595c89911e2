#include "queryrow.h"

#include "gui/comboentrydelete.h"
#include "gui/selectonfocus.h"
#include "gui/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QueryRow::QueryRow(std::function<bool(int row)> forgetHost, QWidget *parent) : QWidget(parent)
{
    auto *hostLabel = new QLabel(tr("Hostname:"), this);
    hostLabel->move(twips(120), twips(40));
    hostLabel->adjustSize();

    hostCombo = new QComboBox(this);
    hostCombo->setObjectName(QStringLiteral("hostCombo"));
    hostCombo->setEditable(true);
    hostCombo->setInsertPolicy(QComboBox::NoInsert); // the history decides what enters the list
    // A query goes to exactly the host typed: nothing is completed from the history inline.
    hostCombo->setCompleter(nullptr);
    hostCombo->setGeometry(twipsRect(120, 240, 1930, 315));
    // Keys reach the combo box, which hands them to its line edit past any filter there.
    hostCombo->installEventFilter(this);
    selectAllOnFocus(hostCombo);
    // Shift+Delete in the open list forgets the highlighted host, also for the next start.
    deleteEntriesByShiftDelete(hostCombo, std::move(forgetHost));

    auto *userLabel = new QLabel(tr("Username (optional):"), this);
    userLabel->move(twips(2160), twips(45));
    userLabel->adjustSize();

    userEdit = new QLineEdit(this);
    userEdit->setObjectName(QStringLiteral("userEdit"));
    userEdit->setGeometry(twipsRect(2160, 240, 1935, 315));
    userEdit->installEventFilter(this);
    // Screen readers name each box after its caption.
    hostLabel->setBuddy(hostCombo);
    userLabel->setBuddy(userEdit);
    selectAllOnFocus(userEdit);

    // Alt+F belongs to the File menu, so the button takes the O.
    shortButton = new QPushButton(tr("Sh&ort Finger"), this);
    shortButton->setObjectName(QStringLiteral("shortButton"));
    shortButton->setGeometry(twipsRect(4200, 240, 1095, 300));
    connect(shortButton, &QPushButton::clicked, this,
            [this] { requestFinger(FingerQuery::Kind::Short); });

    longButton = new QPushButton(tr("Long Fi&nger"), this);
    longButton->setObjectName(QStringLiteral("longButton"));
    longButton->setGeometry(twipsRect(5400, 240, 1095, 300));
    connect(longButton, &QPushButton::clicked, this,
            [this] { requestFinger(FingerQuery::Kind::Long); });

    topRule = new QFrame(this);
    topRule->setFrameShape(QFrame::HLine);
    topRule->setFrameShadow(QFrame::Sunken);
    topRule->setGeometry(twipsRect(-80, 0, 7500, 30));

    setTabOrder(hostCombo, userEdit);
    setTabOrder(userEdit, shortButton);
    setTabOrder(shortButton, longButton);
}

QString QueryRow::host() const
{
    return hostCombo->currentText();
}

QString QueryRow::user() const
{
    return userEdit->text();
}

void QueryRow::requestFinger(FingerQuery::Kind kind)
{
    requesting = true;
    emit fingerRequested(kind);
    requesting = false;
}

// A query the row asked for is in the boxes as typed, caret and selection where the user left
// them; one handed on from outside is put in, as if typed there.
void QueryRow::showQuery(const QString &host, const QString &user)
{
    if (requesting)
        return;
    hostCombo->setEditText(host);
    userEdit->setText(user);
}

void QueryRow::showHistory(const QStringList &hosts)
{
    hostCombo->clear();
    hostCombo->addItems(hosts);
    if (hostCombo->count() > 0)
        hostCombo->setCurrentIndex(0);
}

void QueryRow::showRemembered(const QString &host, HostHistory::Update change)
{
    const QString typed = hostCombo->currentText();
    hostCombo->insertItem(0, host);
    if (change == HostHistory::Update::InsertedDroppedLast)
        hostCombo->removeItem(hostCombo->count() - 1);
    hostCombo->setEditText(typed);
}

void QueryRow::setButtonsEnabled(bool enabled)
{
    shortButton->setEnabled(enabled);
    longButton->setEnabled(enabled);
}

// The room the designed window leaves right of the last button stays.
int QueryRow::usedWidth() const
{
    return longButton->geometry().right() + 1 + twips(120);
}

bool QueryRow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == hostCombo || watched == userEdit) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            requestFinger(FingerQuery::Kind::Short);
            return true; // the box never sees it, so the combo box adds nothing to its list
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The rule runs past both edges.
void QueryRow::resizeEvent(QResizeEvent *event)
{
    topRule->resize(width() + twips(500), topRule->height());
    QWidget::resizeEvent(event);
}
