// pelam_guard: keeps an exception from leaving code that C calls (a GLib
// signal handler or idle function, a libcurl callback) or the body of a
// thread. One that escaped would end the program at once, without saving
// the database. The exception is logged at level 2 with where it happened
// (to standard error when there is no log), and the caller fails cleanly.
#pragma once

#include <utility>

#include "pelam_log.h"
#include "r_guard.h"

namespace pelam_guard {

// Logs "Unexpected exception in <where>: <what>."; never throws.
void report(Pelam_Log* log, const char* where, const char* what) noexcept;

// Runs work; false, logged, when it threw.
template <class Work>
bool run(Pelam_Log* log, const char* where, Work&& work) noexcept {
    return r_guard::run(std::forward<Work>(work), [&](const char* what) { report(log, where, what); });
}

}  // namespace pelam_guard
