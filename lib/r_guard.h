// r_guard: keeps an exception from leaving code that C calls (a GLib signal
// handler or idle function, a libcurl callback) or the body of a thread. One
// that escaped would end the program at once; here work fails instead, and
// the caller is told what was thrown.
#pragma once

#include <exception>

namespace r_guard {

// Runs work; when it throws, report gets the exception's text (report must
// not throw) and the result is false.
template <class Work, class Report>
bool run(Work&& work, Report&& report) noexcept {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unknown exception");
    }
    return false;
}

// Writes "<program>: unexpected exception in <where>: <what>." to standard
// error; never throws.
void toStandardError(const char* program, const char* where, const char* what) noexcept;

}  // namespace r_guard
