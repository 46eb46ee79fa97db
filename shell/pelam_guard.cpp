// Exceptions stopped at the edges that C calls (see pelam_guard.h).
#include "pelam_guard.h"

#include <cstdio>

void pelam_guard::report(Pelam_Log* log, const char* where, const char* what) noexcept {
    try {
        if (log) {
            log->print(Pelam_Log::kError, "Unexpected exception in %s: %s.", where, what);
            return;
        }
    } catch (...) {
        // Not even the log could take it: standard error below.
    }
    std::fprintf(stderr, "pelam2002: unexpected exception in %s: %s.\n", where, what);
}
