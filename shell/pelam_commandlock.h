// Pelam_CommandLock: the request lock as the window's commands take it. The
// server threads hold the request lock while they make a page; a command
// that reads or changes the database or the knowledge base holds it around
// that work, so a page and a command never touch them at once. While the
// command waits for the user (a dialog, a message box) it lets go of the
// lock (Released), so pages and pictures go on loading; what it read before
// may then be stale, so it takes the database's change count
// (R_A_Database::getChangeCount) before and compares it after, under the lock
// again: a different count means a page changed the database meanwhile, and
// the command checks anew what the user chose from. The window's thread
// may take it again while it holds it (a handler that runs in the nested
// loop of a command's modal dialog), so it never waits for itself.
// Used by one thread only: the thread of the window (or of a test).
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

    // Lets go of the lock for its life when the thread holds it, and takes
    // it again at the end; a Guard within takes it anew.
    class Released {
    public:
        explicit Released(Pelam_CommandLock& owner) : owner_(owner), depth_(owner.depth_) {
            if (depth_ == 0) return;
            owner_.depth_ = 0;
            owner_.lock_.unlock();
        }
        ~Released() {
            if (depth_ == 0) return;
            owner_.lock_.lock();
            owner_.depth_ = depth_;
        }
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        Pelam_CommandLock& owner_;
        int depth_;
    };

    bool held() const { return depth_ > 0; }

private:
    std::mutex& lock_;
    int depth_ = 0;
};
