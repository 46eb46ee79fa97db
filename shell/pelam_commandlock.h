// Pelam_CommandLock: the request lock as the window's commands take it. The
// server threads hold the request lock for each page; a command that reads
// or changes the database or the knowledge base holds it around its work, so
// a page and a dialog never touch them at once. The window's thread may take
// it again while it holds it (a handler that runs in the nested loop of a
// command's modal dialog), so it never waits for itself.
// Used by one thread only: the thread of the window.
#pragma once

#include <mutex>

class Pelam_CommandLock {
public:
    explicit Pelam_CommandLock(std::mutex& requestLock) : lock_(requestLock) {}
    Pelam_CommandLock(const Pelam_CommandLock&) = delete;
    Pelam_CommandLock& operator=(const Pelam_CommandLock&) = delete;

    // Holds the request lock for its life unless the thread holds it already.
    class Guard {
    public:
        explicit Guard(Pelam_CommandLock& owner) : owner_(owner) {
            if (owner_.depth_++ == 0) owner_.lock_.lock();
        }
        ~Guard() {
            if (--owner_.depth_ == 0) owner_.lock_.unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Pelam_CommandLock& owner_;
    };

    bool held() const { return depth_ > 0; }

private:
    std::mutex& lock_;
    int depth_ = 0;
};
