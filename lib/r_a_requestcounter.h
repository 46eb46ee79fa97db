// R_A_RequestCounter: the per-run stamp that pages put into forms so that a
// changing database command (new, delete, set) runs only once.
// State: a 16-bit start part fixed at construction (the R_CRC16 of the local
// time by the installed R_A_Clock, so ids differ between runs) and a 10-bit counter that only next()
// advances. An id is start * 4096 + counter. Callers hold the request lock.
#pragma once

#include <cstdint>
#include <ctime>

class R_A_RequestCounter {
public:
    // Seeds the start part from the local time of the installed clock.
    R_A_RequestCounter();
    // Seeds the start part from the given local time (tm_hour, tm_mday,
    // tm_min, tm_mon, tm_sec, tm_year are used), so a clock can be injected.
    explicit R_A_RequestCounter(const std::tm& now);

    int32_t getId() const { return start_ * 4096 + counter_; }
    // True when id carries this run's start part and the current counter; a
    // negative id never matches.
    bool matches(int32_t id) const;
    // Advances the counter modulo 1024: the id handed out before is spent.
    void next() { counter_ = (counter_ + 1) % 1024; }

private:
    int32_t start_ = 0;
    int32_t counter_ = 0;
};
