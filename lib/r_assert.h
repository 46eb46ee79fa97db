// Checked preconditions. A broken precondition is a programming error, not an
// input error: it reports the condition's text and aborts, in every build.
#pragma once

namespace r_detail {
[[noreturn]] void assertFailed(const char* text, const char* file, int line);
}

// R_REQUIRE(cond, "text"): aborts with "text" when cond is false.
#define R_REQUIRE(cond, text)                                          \
    do {                                                               \
        if (!(cond)) r_detail::assertFailed(text, __FILE__, __LINE__); \
    } while (0)
