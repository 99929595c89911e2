#pragma once

#include <QDialog>

class QSpinBox;

// File > Watch...: asks every how many minutes the query shown is to be checked.
class WatchDialog : public QDialog
{
    Q_OBJECT

public:
    WatchDialog(const QString &queryName, QWidget *parent = nullptr);
    int intervalMinutes() const;

private:
    QSpinBox *minutes = nullptr;
};
