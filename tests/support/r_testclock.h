// A clock for tests: it stays at the local time it was given, is the
// installed clock while it lives and gives the previous one back after.
#pragma once

#include <ctime>

#include "r_a_clock.h"

namespace r_test {

class FixedClock final : public R_A_Clock {
public:
    FixedClock(int day, int month, int year, int hour = 10, int minute = 20, int second = 30) {
        now_.tm_mday = day;
        now_.tm_mon = month - 1;
        now_.tm_year = year - 1900;
        now_.tm_hour = hour;
        now_.tm_min = minute;
        now_.tm_sec = second;
        previous_ = R_A_Clock::install(this);
    }
    ~FixedClock() override { R_A_Clock::install(previous_); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    std::tm localNow() const override { return now_; }

private:
    std::tm now_{};
    const R_A_Clock* previous_ = nullptr;
};

}  // namespace r_test
