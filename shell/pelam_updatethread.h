// Pelam_UpdateThread: the automatic update check of start-up, on a thread of
// its own. It checks once and ends; when an update is available it hands the
// description to onAvailable (called on the update thread: the window passes
// it on to its own thread). The description travels with the call, so the
// thread and the window share no buffer.
// States: started (constructor) -> finished (the check is done) -> joined
// (destructor, which first aborts a download still running).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "pelam_log.h"
#include "pelam_updatecheck.h"
#include "r_downloader.h"

class Pelam_UpdateThread {
public:
    using OnAvailable = std::function<void(const std::string& description)>;

    // Where the check asks and what it needs; the log outlives the thread.
    struct Setup {
        std::string programDir;   // holds the updater
        std::string baseUrl;      // Pelam_UpdateCheck::baseUrl of the settings
        int version = 0;          // the settings' "version"
        std::string cacheDir;     // where downloads go
    };

    // StartUpdateThread: when the check is due (Pelam_UpdateCheck::isDue),
    // logs "Starting Update Thread...", sets "update-last" to today and
    // starts the thread; otherwise returns none and changes nothing.
    static std::unique_ptr<Pelam_UpdateThread> StartUpdateThread(Pelam_Log& log, R_A_Registry& settings,
                                                                 const Setup& setup, long today,
                                                                 OnAvailable onAvailable);

    Pelam_UpdateThread(Pelam_Log& log, const Setup& setup, OnAvailable onAvailable);
    // Aborts a running download and waits for the thread.
    ~Pelam_UpdateThread();
    Pelam_UpdateThread(const Pelam_UpdateThread&) = delete;
    Pelam_UpdateThread& operator=(const Pelam_UpdateThread&) = delete;

    // True once the check has ended.
    bool finished() const { return finished_; }

private:
    void run(Pelam_Log& log, const std::string& url, const std::string& cacheDir);

    OnAvailable onAvailable_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
