#pragma once

// Builds the real platform adapters, opens the main window and runs the event loop.
int runFingerWumble(int argc, char *argv[]);
