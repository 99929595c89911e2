#pragma once

#include <QObject>

// While it exists, the program takes no keyboard, mouse or touch input in any of its windows;
// everything else (painting, timers, sockets) goes on as usual.
class UserInputBlock : public QObject
{
    Q_OBJECT

public:
    UserInputBlock();
    ~UserInputBlock() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
