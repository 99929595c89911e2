#pragma once

#include <QString>

// What the start-up reports about this machine's networking.
struct LocalNetworkDetails
{
    QString address; // first non-loopback IPv4 interface that is up; empty if none
    QString hostName;
    QString stackDescription; // the socket layer and the kernel under it
    double maxSockets = 0;    // how many sockets this process may open
};

LocalNetworkDetails readLocalNetworkDetails();
