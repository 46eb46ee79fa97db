// R_SystemClock (see r_systemclock.h).
#include "r_systemclock.h"

std::tm R_SystemClock::localNow() const {
    std::time_t t = std::time(nullptr);
    std::tm now{};
    // When localtime_r cannot convert the time, every field comes back 0.
    if (!localtime_r(&t, &now)) return std::tm{};
    return now;
}
