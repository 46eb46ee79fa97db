// A file system for tests that fails the calls it is told to fail, the way
// the machine's does (a full disk writes what still fits, then the write
// fails), and passes every other call to the file system installed before
// it. It is the installed one while it lives and gives the previous one back
// after; files and streams opened through it must be closed before it goes.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "r_a_filesystem.h"

namespace r_test {

class FaultyFileSystem final : public R_A_FileSystem {
public:
    // The calls that can be made to fail. Create is the opening of a file
    // for writing (a temporary one too); rename, link and copyPermissions
    // fail when either path matches. Removing a file is never failed: it
    // is how a failed change is cleared away.
    enum class Step { Create, Write, Sync, Close, CopyPermissions, Rename, SyncFolder, Link, SetMode };

    FaultyFileSystem();
    ~FaultyFileSystem() override;
    FaultyFileSystem(const FaultyFileSystem&) = delete;
    FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

    // A file whose path contains pathPart (any file when it is empty) takes
    // n bytes: the write that goes past them writes the bytes that still fit
    // and fails, and so does every write after it.
    void failWritesAfter(long long n, const std::string& pathPart = "");
    // Every call of step on a path that contains pathPart (any path when it
    // is empty) fails and does nothing.
    void fail(Step step, const std::string& pathPart = "");
    // The n-th call of any step (from 1, counted from now on) fails and does
    // nothing; the calls before and after it pass. Trying every n until a run
    // meets no failure fails each step of the run once.
    void failCall(long long n);
    // Syncs of files and folders that are not failed pass at once, without
    // waiting for the disk: a test that fails each of hundreds of steps
    // need not wait for the disk each time. No crash is tested there.
    void skipDiskWaits() { skipDiskWaits_ = true; }
    // Every stamp is the given one (none: the file's own), as a file system
    // whose stamps cannot be trusted would give it.
    void giveStamp(const std::optional<Stamp>& stamp);
    // Every call passes again (and stamps are the files' own).
    void heal();
    // How many calls failed so far.
    int failures() const;

    std::unique_ptr<File> create(const std::string& path) override;
    std::unique_ptr<File> createTemporary(const std::string& prefix, std::string& path) override;
    Stamp stamp(const std::string& path) override;
    std::string linkedFile(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    bool link(const std::string& existing, const std::string& name) override;
    bool setMode(const std::string& path, unsigned mode) override;
    bool copyPermissions(const std::string& from, const std::string& to) override;
    bool syncFolder(const std::string& folder) override;
    std::vector<std::string> ownFilesIn(const std::string& folder, const std::string& prefix) override;
    std::unique_ptr<Lock> lockExclusive(const std::string& path, bool wait, const std::string& guarded,
                                        LockRefusal* refusal) override;

private:
    class FaultyFile;
    struct Rule {
        Step step;
        std::string pathPart;
        long long afterBytes;  // Write: the bytes a file takes
    };

    // The rule that fails step on path, or nullptr; the caller holds mutex_.
    const Rule* rule(Step step, const std::string& path) const;
    // Counts a call; true when it is the one failCall chose. The caller
    // holds mutex_.
    bool countedCallFails();
    // True when step on path fails (counted as a failure).
    bool fails(Step step, const std::string& path);
    // How many of n bytes a file at path holding written bytes still takes
    // (n when no rule limits it); a shortfall counts as a failure.
    size_t writable(const std::string& path, long long written, size_t n);
    std::unique_ptr<File> wrap(std::unique_ptr<File> file, const std::string& path);

    R_A_FileSystem* previous_;
    R_A_FileSystem& inner_;
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    std::optional<Stamp> stamp_;
    long long callsToFailure_ = 0;  // 0: no call chosen
    std::atomic<bool> skipDiskWaits_{false};
    int failures_ = 0;
};

}  // namespace r_test
