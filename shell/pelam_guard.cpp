// Exceptions stopped at the edges that C calls (see pelam_guard.h).
#include "pelam_guard.h"

void pelam_guard::report(Pelam_Log* log, const char* where, const char* what) noexcept {
    try {
        if (log) {
            log->print(Pelam_Log::kError, "Unexpected exception in %s: %s.", where, what);
            return;
        }
    } catch (...) {
        // Not even the log could take it: standard error below.
    }
    r_guard::toStandardError("pelam2002", where, what);
}
