// Pelam_LogThrottle: one kind of log line that may come very often (a
// request refused, a connection without data). The first one is logged as
// it is; later ones within the interval are only counted, and the next one
// after it logs the line with the count since the line before. What is
// counted and not yet logged is logged at destruction. So many refused
// requests cannot fill the log and push out a later real error.
// Thread-safe.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "pelam_log.h"

class Pelam_LogThrottle {
public:
    static constexpr std::chrono::milliseconds kInterval{60000};

    // text: the line, logged at level; log outlives the throttle.
    Pelam_LogThrottle(Pelam_Log& log, int level, std::string text, std::chrono::milliseconds interval = kInterval);
    ~Pelam_LogThrottle();
    Pelam_LogThrottle(const Pelam_LogThrottle&) = delete;
    Pelam_LogThrottle& operator=(const Pelam_LogThrottle&) = delete;

    // One more occurrence.
    void count();

private:
    using Clock = std::chrono::steady_clock;
    // Logs the line for n occurrences; the lock is held.
    void write(long long n);

    Pelam_Log& log_;
    int level_;
    std::string text_;
    Clock::duration interval_;
    std::mutex mutex_;
    long long pending_ = 0;   // counted since the last line
    bool written_ = false;    // a line was logged
    Clock::time_point last_;  // when
};
