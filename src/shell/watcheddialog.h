#pragma once

#include "client/planwatcher.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// A watched query as the list of File > Watched... names it: who, how often, and how its
// last check went.
QString watchListText(const WatchedQuery &query, const PlanWatcher::Status &status);

// File > Watched...: the watched queries, each of which can be checked now or stopped. It
// stays open beside the window and follows the watches as they are checked.
class WatchedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WatchedDialog(PlanWatcher &watcher, QWidget *parent = nullptr);

private:
    void refresh();
    int selectedId() const;
    void updateButtons();

    PlanWatcher &watcher;
    QListWidget *list = nullptr;
    QPushButton *checkButton = nullptr;
    QPushButton *stopButton = nullptr;
};
