#pragma once

#include <QObject>

class OutputPane;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;

// Edit > Back and Forward through this session's answers, and what the window shows while it
// looks back: a label right of the status line, "Answer 2 of 3" (and "new lines below" once the
// newest answer has grown), and the host and username boxes naming the query of the answer
// shown, as a browser's address bar follows Back, so that Print's header, Enter and a new query
// name what is shown. Both items are enabled exactly while there is somewhere to go and no query
// runs, and change as that does, not when the Edit menu opens; the mouse's back and forward
// buttons over the pane do what they do. The first time the oldest answers go to keep within
// the bound, the status bar says so.
class AnswerHistory : public QObject
{
    Q_OBJECT

public:
    AnswerHistory(OutputPane &outputPane, QAction &backAction, QAction &forwardAction,
                  QComboBox &hostField, QLineEdit &userField, QStatusBar &bar,
                  QObject *parent = nullptr);

    // What the pane's newest answer is about until a query starts: the boxes after start-up.
    void nameNewest(const QString &host, const QString &user);
    // A query is about to clear the pane: what it held is kept, the query's page is the newest.
    void startQuery(const QString &host, const QString &user);
    void setQueryRunning(bool running);

    QLabel *label() const { return answerLabel; }

private:
    void go(int step);
    void update();

    OutputPane &pane;
    QAction &back;
    QAction &forward;
    QComboBox &hostBox;
    QLineEdit &userBox;
    QStatusBar &statusBar;
    QLabel *answerLabel = nullptr;
    bool queryRunning = false;
    bool droppedSaid = false;
};
