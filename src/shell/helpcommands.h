#pragma once

#include "weblinks.h"

#include <QObject>

class QUrl;
class QWidget;
struct ShellServices;

// The Help menu's items: the maker's web pages, the mail form and the About box. A page that no
// program could open, whichever part of the window handed it on (a Help item, the About box, a
// link in the pane), is said in a box over the window that asked for it.
class HelpCommands : public QObject
{
    Q_OBJECT

public:
    HelpCommands(const ShellServices &services, QWidget &window);
    ~HelpCommands() override;

    void openPage(WebItem page);
    // Modal over `parent`: the main window, or the About box.
    void openMailForm(QWidget *parent);
    void openAboutBox();

private:
    void showUnopenedAddress(const QUrl &url);

    const ShellServices &services;
    QWidget &window;
};
