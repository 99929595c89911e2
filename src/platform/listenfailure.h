#pragma once

#include "porthelper.h"

// Why the listening socket could not have its port, and whether waiting can change that. A port
// another program holds (another user's copy, say) comes free when that program ends, so it is
// worth asking for again; a port the system refuses for any other reason stays refused however
// long one waits, and the user has to act.
class ListenFailure
{
public:
    // What can bring the port.
    enum class Remedy {
        None,          // nothing failed
        WaitForPort,   // another program holds it: asking again once it has gone
        InstallHelper, // the system refuses it to this user, and no port helper is there to ask
        RepairHelper,  // the port helper is there but did not give the port
        Other,         // the system refuses the address for another reason
    };

    ListenFailure() = default;
    // The program's own listen failed with this errno, and no helper was asked.
    static ListenFailure ownListen(int error);
    // The program's own listen was refused and the helper, asked then, answered this.
    static ListenFailure helperAnswer(int ownError, const PortHelperAnswer &answer);

    Remedy remedy() const;
    // Whether asking again later may bring the port.
    bool mayComeFree() const { return remedy() == Remedy::WaitForPort; }

private:
    int ownError = 0;
    bool helperAsked = false;
    PortHelperAnswer helper;
};
