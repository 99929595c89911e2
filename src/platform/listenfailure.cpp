#include "listenfailure.h"

#include <cerrno>

ListenFailure ListenFailure::ownListen(int error)
{
    ListenFailure failure;
    failure.ownError = error;
    return failure;
}

ListenFailure ListenFailure::helperAnswer(int ownError, const PortHelperAnswer &answer)
{
    ListenFailure failure;
    failure.ownError = ownError;
    failure.helperAsked = true;
    failure.helper = answer;
    return failure;
}

ListenFailure::Remedy ListenFailure::remedy() const
{
    using Outcome = PortHelperAnswer::Outcome;
    if (helperAsked) {
        switch (helper.outcome) {
        case Outcome::Listening:
            return Remedy::None;
        case Outcome::Missing:
            return Remedy::InstallHelper;
        case Outcome::CouldNotBind:
            // A normal user meets a port in use only here: the system refuses the privileged
            // port before it looks whether the port is taken.
            return helper.error == EADDRINUSE ? Remedy::WaitForPort : Remedy::RepairHelper;
        case Outcome::CouldNotRun:
        case Outcome::NoAnswer:
            return Remedy::RepairHelper;
        }
    }
    switch (ownError) {
    case 0:
        return Remedy::None;
    case EADDRINUSE:
        return Remedy::WaitForPort;
    case EACCES:
    case EPERM:
        return Remedy::InstallHelper;
    default:
        return Remedy::Other;
    }
}
