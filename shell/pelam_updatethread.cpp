// The automatic update check on its own thread (see pelam_updatethread.h).
#include "pelam_updatethread.h"

#include "pelam_guard.h"

#include "r_pathutil.h"

std::unique_ptr<Pelam_UpdateThread> Pelam_UpdateThread::StartUpdateThread(Pelam_Log& log, R_A_Registry& settings,
                                                                          const Setup& setup, long today,
                                                                          OnAvailable onAvailable) {
    // Without the updater, isDue is false, and this returns none before "update-last" or the log
    // is touched.
    bool updater = fileExistsIn(Pelam_UpdateCheck::kUpdaterName, setup.programDir);
    if (!Pelam_UpdateCheck::isDue(Pelam_UpdateCheck::scheduleOf(settings, updater, today))) return nullptr;
    log.print(Pelam_Log::kInformation, "Starting Update Thread...");
    auto thread = std::make_unique<Pelam_UpdateThread>(log, setup, std::move(onAvailable));
    // Set at the start, so that a failed connection waits a whole interval.
    settings.setInt("update-last", static_cast<int>(today));
    return thread;
}

Pelam_UpdateThread::Pelam_UpdateThread(Pelam_Log& log, const Setup& setup, OnAvailable onAvailable)
    : onAvailable_(std::move(onAvailable)) {
    std::string url = Pelam_UpdateCheck::descriptionUrl(setup.baseUrl, setup.version);
    // The thread starts in the constructor body, after every member exists; url and cacheDir are
    // copied in, so setup need not outlive the thread.
    thread_ = std::thread([this, &log, url, cacheDir = setup.cacheDir] {
        // A check that fails with an exception is a check without an answer.
        if (!pelam_guard::run(&log, "the update check", [&] { run(log, url, cacheDir); })) finished_ = true;
    });
}

Pelam_UpdateThread::~Pelam_UpdateThread() {
    // Set before the join so the download's progress callback returns false and the download stops
    // instead of running to its end.
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

void Pelam_UpdateThread::run(Pelam_Log& log, const std::string& url, const std::string& cacheDir) {
    log.print(Pelam_Log::kInformation, "Entering Update Thread...");
    R_Downloader downloader(cacheDir);
    std::string description;
    int result = Pelam_UpdateCheck::CheckForUpdate(downloader, url, description,
                                                   [this](long long, long long) { return !cancel_; });
    // cancel_ is read again so onAvailable is not called once destruction has begun.
    if (result == Pelam_UpdateCheck::kAvailable && !cancel_) {
        onAvailable_(description);
        log.print(Pelam_Log::kInformation, "Requesting UPDATE...");
    }
    log.print(Pelam_Log::kInformation, "Finishing Update Thread...");
    // Set last, after onAvailable returned, so finished() true means the description was already
    // handed over.
    finished_ = true;
}
