#pragma once

#include <cstdint>

// The port finger servers answer on (RFC 1288): the one the finger server listens on, the only
// one the port helper binds, and the one a host that names no port is asked on. Plain C++, so
// that the port helper, a program without Qt, takes the number from here too.
constexpr std::uint16_t FingerPort = 79;
