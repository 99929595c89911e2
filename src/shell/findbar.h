#pragma once

#include "pane/panefinder.h"

#include <QBasicTimer>
#include <QWidget>

class OutputPane;
class QCheckBox;
class QLabel;
class QLineEdit;

// The bar below the output pane that finds text in it. Matches are highlighted as the user
// types, and the first one from the caret on is selected; Enter and F3 select the next match,
// Shift+Enter and Shift+F3 the previous one, going round the ends with a note. A selection made
// so is the desktop's primary selection; typing alone does not make one. The bar says which match
// is selected of how many; a count that takes long goes on a slice at a time between events, so
// the window never waits for it. Escape in the bar closes it and gives the pane the focus.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    FindBar(OutputPane &pane, QWidget *parent = nullptr);

    // Shows the bar, or keeps it, with the focus and its text selected in its box.
    void open();
    void close();
    void findNext();
    void findPrevious();

    QLineEdit *textBox() const { return edit; }
    QCheckBox *matchCaseBox() const { return matchCase; }
    QString resultText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void search();
    void step(bool forward);
    void show(const PaneFinder::Match &match, bool offer);
    void updateResult();

    OutputPane &pane;
    PaneFinder finder;
    QLineEdit *edit = nullptr;
    QCheckBox *matchCase = nullptr;
    QLabel *result = nullptr;
    QBasicTimer countTimer;
    QString wrapNote;
    bool found = false;
};
