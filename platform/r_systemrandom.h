// Random bytes from the system's random source (getrandom), for secrets such
// as the local server's session key. Never a pseudo-random generator.
#pragma once

#include <cstddef>

// Fills the buffer with n random bytes; false (errno kept) when the source
// cannot give them.
bool getSystemRandom(void* buffer, size_t n);
