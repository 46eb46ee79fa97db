// R_A_Clock: the local date and time for the library (the request counter's
// start part, the date of a request). The library reads no clock of its own:
// a program installs the machine's clock at start-up, and a test installs a
// fixed one to set the date.
// Invariant: exactly one clock is current from install() until the next
// install(); installing happens before other threads read the clock.
#pragma once

#include <ctime>

#include "r_date.h"

class R_A_Clock {
public:
    virtual ~R_A_Clock() = default;
    // The local date and time now, fields as std::tm has them (tm_year from
    // 1900, tm_mon from 0).
    virtual std::tm localNow() const = 0;

    // The installed clock; precondition: one was installed.
    static const R_A_Clock& current();
    // Makes clock (not owned, kept alive by the caller) the current one;
    // returns the one it replaces (nullptr at first).
    static const R_A_Clock* install(const R_A_Clock* clock);
    // Today's local date by the installed clock.
    static R_Date today();
};
