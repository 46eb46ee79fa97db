// Reporting of broken preconditions (see r_assert.h).
#include "r_assert.h"

#include <cstdio>
#include <cstdlib>

namespace r_detail {
void assertFailed(const char* text, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", text, file, line);
    std::fflush(stderr);
    std::abort();
}
}  // namespace r_detail
