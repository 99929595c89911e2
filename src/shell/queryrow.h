#pragma once

#include "client/fingerquery.h"
#include "profile/hosthistory.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

// The row above the pane that a query starts from: the host box, whose list is the host
// history, the username box, each under its caption, the two finger buttons, and the rule along
// the top of the window. A button, its access key, or Enter in either box (with any modifier,
// and while a query runs too: the box never sees the key) asks for a finger by
// fingerRequested(); the row itself starts nothing.
class QueryRow : public QWidget
{
    Q_OBJECT

public:
    // forgetHost takes the host of a row of the host box's list out of the history, for
    // Shift+Delete on it, and says whether it did.
    explicit QueryRow(std::function<bool(int row)> forgetHost, QWidget *parent = nullptr);

    QComboBox *hostBox() const { return hostCombo; }
    QLineEdit *userBox() const { return userEdit; }
    QString host() const;
    QString user() const;

    // Shows a query that starts as if it had been typed; one the row asked for itself stands in
    // the boxes already and is left as it is.
    void showQuery(const QString &host, const QString &user);
    // The host box's list becomes the history, with its first entry shown.
    void showHistory(const QStringList &hosts);
    // The history took a host: the list follows, and the text in the box stays as typed.
    void showRemembered(const QString &host, HostHistory::Update change);
    void setButtonsEnabled(bool enabled);
    // How wide the row must be to show every control whole.
    int usedWidth() const;

signals:
    void fingerRequested(FingerQuery::Kind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void requestFinger(FingerQuery::Kind kind);

    QComboBox *hostCombo = nullptr;
    QLineEdit *userEdit = nullptr;
    QPushButton *shortButton = nullptr;
    QPushButton *longButton = nullptr;
    QFrame *topRule = nullptr;
    bool requesting = false; // while the row's own request is being started
};
