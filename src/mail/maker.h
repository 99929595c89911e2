#pragma once

#include <QString>

// Where the program's maker can be reached: the feedback mail goes to makerMailbox() through
// makerMailServer(), and the Help menu's pages live under makerWebFolder(). They are kept with
// the mail form, their main user; the About box and the Help menu see them from the window.
inline QString makerMailServer()
{
    return QStringLiteral("mail.vorpel.example");
}
inline QString makerMailbox()
{
    return QStringLiteral("wumble@vorpel.example");
}
// Ends in a slash; page names follow it directly.
inline QString makerWebFolder()
{
    return QStringLiteral("https://www.vorpel.example/");
}
