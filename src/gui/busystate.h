#pragma once

// The main window is busy exactly while its own pointer is the wait cursor. Routines that must
// mark the window busy (a finger query, the log write) get this seam rather than the window.
class BusyState
{
public:
    virtual ~BusyState() = default;
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
};
