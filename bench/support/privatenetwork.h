#pragma once

#include <string>

// Moves this process into a network namespace of its own, with the loopback interface up, so
// that a benchmark may listen on port 79 without disturbing anything else on the machine. Root
// may do it at once; anyone else gets there through a user namespace where the system allows it.
// Must run before any other thread starts. On failure, why says what stood in the way.
bool enterPrivateNetwork(std::string *why);
