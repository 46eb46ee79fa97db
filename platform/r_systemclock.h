// R_SystemClock: the library's clock on this machine (the local time of the
// system clock), installed at start-up.
#pragma once

#include "r_a_clock.h"

class R_SystemClock final : public R_A_Clock {
public:
    // The local time now; all fields 0 when it cannot be had.
    std::tm localNow() const override;
};
