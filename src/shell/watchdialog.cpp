/*
 * Lays out a small form whose buttons only end the dialog; the interval stays in the spin box
 * until WatchCommands reads it in its accepted handler.
 */
#include "watchdialog.h"

#include "client/visibletext.h"
#include "client/watchedquery.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

WatchDialog::WatchDialog(const QString &queryName, int offeredMinutes, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Watch"));
    auto *layout = new QVBoxLayout(this);
    // The name is as typed: it shows as text, whatever it holds.
    auto *what = new QLabel(
        tr("Check %1 for changes, and say when it changed.").arg(visibleLine(queryName)), this);
    // Left to itself, QLabel guesses the format, and a name holding tags could show as rich text.
    what->setTextFormat(Qt::PlainText);
    what->setWordWrap(true);
    layout->addWidget(what);

    auto *form = new QFormLayout;
    minutes = new QSpinBox(this);
    minutes->setObjectName(QStringLiteral("intervalBox"));
    // The range comes before the value, which is clamped to the range in force: under QSpinBox's
    // default of 0 to 99, an offer of 120 would become 99.
    minutes->setRange(WatchedQuery::ShortestInterval, WatchedQuery::LongestInterval);
    minutes->setValue(offeredMinutes);
    form->addRow(tr("&Minutes between checks:"), minutes);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    minutes->setFocus();
    minutes->selectAll();
}

int WatchDialog::intervalMinutes() const
{
    return minutes->value();
}
