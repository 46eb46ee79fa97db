// A log line that is written at most once per interval (see pelam_logthrottle.h).
#include "pelam_logthrottle.h"

Pelam_LogThrottle::Pelam_LogThrottle(Pelam_Log& log, int level, std::string text, std::chrono::milliseconds interval)
    : log_(log), level_(level), text_(std::move(text)), interval_(interval) {}

Pelam_LogThrottle::~Pelam_LogThrottle() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Occurrences counted since the last line, and not yet logged, are logged here.
    if (pending_ > 0) write(pending_);
}

void Pelam_LogThrottle::count() {
    std::lock_guard<std::mutex> guard(mutex_);
    ++pending_;
    Clock::time_point now = Clock::now();
    // The first call always writes, because written_ is false. With a 60 s interval, calls at 0,
    // 10, 20 and 70 s log the plain line at 0 and "(3 times since the last line)" at 70.
    if (written_ && now - last_ < interval_) return;
    write(pending_);
    last_ = now;
    written_ = true;
}

void Pelam_LogThrottle::write(long long n) {
    pending_ = 0;
    if (n == 1)
        log_.print(level_, "%s", text_.c_str());
    else
        log_.print(level_, "%s (%lld times since the last line)", text_.c_str(), n);
}
