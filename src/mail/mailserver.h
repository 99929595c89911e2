#pragma once

#include "maker.h"

#include <QString>

#include <chrono>

// Where the feedback mail is handed over. The program always uses the maker's server on the
// SMTP port; tests point it at a server of their own.
struct MailServer
{
    QString host = makerMailServer();
    quint16 port = 25;
    // How long the server may keep the sender waiting, for the connection and for each answer.
    std::chrono::seconds timeout {30};
};
