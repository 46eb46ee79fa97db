// Exceptions stopped at the edges that C calls (see r_guard.h).
#include "r_guard.h"

#include <cstdio>

void r_guard::toStandardError(const char* program, const char* where, const char* what) noexcept {
    std::fprintf(stderr, "%s: unexpected exception in %s: %s.\n", program, where, what);
}
