#pragma once

#include <QObject>

class OutputPane;
class QWidget;

// The pane's text size, wherever the focus is in the window: Ctrl++ (and Ctrl+=, where + needs
// Shift) and Ctrl+- step it between the smallest and the largest size, and so does Ctrl with the
// wheel over the pane, a notch a step; Ctrl+0 gives the designed size back.
class PaneZoom : public QObject
{
    Q_OBJECT

public:
    PaneZoom(OutputPane &pane, QWidget &window);

    double points() const { return size; }
    void setPoints(double points);

signals:
    // The text has the size points() gives.
    void zoomed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OutputPane &pane;
    // Compared with, never called: the filter also sees the events of the pane's last moments.
    QWidget *viewport = nullptr;
    double size;
    int wheelTurned = 0; // with Ctrl held, not yet a whole step
};
