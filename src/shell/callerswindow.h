#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QTimer>

class CallerTable;
class Clipboard;
class QLabel;
class QTableView;

// File > Callers...: who fingered the user, one row per caller that sent a request, below the
// line that counts them all. It stays open beside the main window and follows new rows while
// its view is at the bottom, as the pane does, without taking the focus; a selection stays on
// its rows as the oldest go. Ctrl+C copies the selected rows as tab-separated lines.
class CallersWindow : public QDialog
{
    Q_OBJECT

public:
    CallersWindow(CallerTable &callers, Clipboard &clipboard, QWidget *parent = nullptr);

    QTableView *view() const { return table; }
    void copySelectedRows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rowsComing();
    void rowsCame();
    void rowsGoing();
    void rowsGone();

    CallerTable &callers;
    Clipboard &clipboard;
    QLabel *summary = nullptr;
    QTableView *table = nullptr;
    QTimer summaryTimer; // a crowd of callers renews the line a few times a second, not each
    bool followingEnd = true;
    QPersistentModelIndex topShown; // the first row in sight while the oldest rows go
};
