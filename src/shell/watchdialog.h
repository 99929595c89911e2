#pragma once

#include <QDialog>

class QSpinBox;

// File > Watch...: asks every how many minutes the query shown is to be checked, offering
// `offeredMinutes` (a query watched already offers the interval it is watched at).
class WatchDialog : public QDialog
{
    Q_OBJECT

public:
    WatchDialog(const QString &queryName, int offeredMinutes, QWidget *parent = nullptr);
    int intervalMinutes() const;

private:
    QSpinBox *minutes = nullptr;
};
