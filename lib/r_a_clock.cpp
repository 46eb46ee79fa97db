// R_A_Clock: the installed clock (see r_a_clock.h).
#include "r_a_clock.h"

#include <atomic>

#include "r_assert.h"

namespace {
// Not owned; acquire and release order make an installed clock visible to threads that load it
// later.
std::atomic<const R_A_Clock*> installed{nullptr};
}

const R_A_Clock& R_A_Clock::current() {
    const R_A_Clock* clock = installed.load(std::memory_order_acquire);
    R_REQUIRE(clock != nullptr, "a clock is installed (R_A_Clock::install)");
    return *clock;
}

const R_A_Clock* R_A_Clock::install(const R_A_Clock* clock) {
    return installed.exchange(clock, std::memory_order_acq_rel);
}

R_Date R_A_Clock::today() {
    std::tm now = current().localNow();
    // std::tm counts months from 0 and years from 1900: tm_mon 0 and tm_year 100 give 1 January
    // 2000.
    return R_Date(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
}
