/*
 * Hands web pages to the shared URL opener and runs the mail form and the About box as modal
 * dialogs on the stack, so that each of those calls returns only once its box is closed.
 */
#include "helpcommands.h"

#include "aboutbox.h"
#include "shellservices.h"

#include "client/asciiform.h"
#include "gui/messageboxes.h"
#include "gui/urlopener.h"
#include "mail/sendform.h"

#include <QApplication>
#include <QUrl>

HelpCommands::HelpCommands(const ShellServices &shellServices, QWidget &mainWindow)
    : QObject(&mainWindow), services(shellServices), window(mainWindow)
{
    services.urlOpener->setFailureHandler([this](const QUrl &url) { showUnopenedAddress(url); });
}

HelpCommands::~HelpCommands()
{
    // The handler captures this object, so it must be gone from the opener before the object is.
    services.urlOpener->setFailureHandler(nullptr);
}

void HelpCommands::openPage(WebItem page)
{
    openWebItem(*services.urlOpener, page);
}

void HelpCommands::openMailForm(QWidget *parent)
{
    SendForm form(services.mailServer, *services.messageBoxes, *services.clipboard, parent);
    form.exec();
}

void HelpCommands::openAboutBox()
{
    AboutBox about(
        *services.urlOpener, [this](QWidget *parent) { openMailForm(parent); }, &window);
    about.exec();
}

// Over whichever window asked for the page: the main window, or a box above it.
void HelpCommands::showUnopenedAddress(const QUrl &url)
{
    // Null while no modal box is open; the message then goes over the main window.
    QWidget *above = QApplication::activeModalWidget();
    services.messageBoxes->show(
        above ? above : &window,
        tr("No program could open this address:\n\n%1").arg(addressWithAsciiForm(url)),
        BoxStyle::Warning);
}
