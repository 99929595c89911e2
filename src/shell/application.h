#pragma once

#include <functional>

class FingerWindow;
class TerminationSignals;
struct LaunchTokens;

// Builds the real platform adapters, opens the main window and runs the event loop; or, when a
// copy runs already, hands it the query and the launcher's tokens (read before anything else).
int runFingerWumble(int argc, char *argv[], const LaunchTokens &launch);

// A termination signal (a logout, a kill, Ctrl+C in a terminal) ends the program without
// waiting on anyone: the window stores the settings unattended, then `leave` gets the exit
// code, 0 or 1 when they could not be stored. The program passes QCoreApplication::exit, which
// ends every event loop at once, those of open dialogs and message boxes too; quit() would
// close the windows first, and a window may ask a question before it closes.
void endOnTerminationSignals(TerminationSignals &termination, FingerWindow &window,
                             std::function<void(int)> leave);
