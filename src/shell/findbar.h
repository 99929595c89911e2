#pragma once

#include "pane/panefinder.h"

#include <QBasicTimer>

#include <QWidget>
#include <chrono>

class OutputPane;
class QCheckBox;
class QLabel;
class QLineEdit;

// The bar below the output pane that finds text in it. Matches are highlighted as the user
// types, and the first one from the caret on is selected; Enter and F3 select the next match,
// Shift+Enter and Shift+F3 the previous one, going round the ends with a note. A selection made
// so is the desktop's primary selection; typing alone does not make one. The bar says which match
// is selected of how many. The search and the count go a slice of a few milliseconds at a time
// between events, so that the window answers keys, callers and signals whatever the pane holds;
// while the search takes longer than a slice, the bar says "Searching…". A new search (typing,
// Enter, F3) takes the place of one under way. Escape in the bar closes it and gives the pane the
// focus.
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
    // The time a slice of a search or count may take; tests make it short.
    void setSliceTime(std::chrono::milliseconds time) { sliceTime = time; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void search();
    void step(bool forward);
    void startFinding(qsizetype from, PaneFinder::Direction direction, bool offer);
    void runSlice();
    void show(const PaneFinder::Match &match);
    void updateResult();

    OutputPane &pane;
    PaneFinder finder;
    QLineEdit *edit = nullptr;
    QCheckBox *matchCase = nullptr;
    QLabel *result = nullptr;
    QBasicTimer sliceTimer;
    std::chrono::milliseconds sliceTime;
    QString wrapNote;
    enum class Work { None, Finding, Counting };
    Work work = Work::None;
    bool offerFound = false; // the match found is offered as the primary selection
    bool stepped = false;    // the search is a step: going round an end is said
    bool forwardStep = true;
    bool found = false;
};
