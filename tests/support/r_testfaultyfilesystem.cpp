// The fault-injecting file system of the tests (see r_testfaultyfilesystem.h).
#include "r_testfaultyfilesystem.h"

#include <algorithm>
#include <utility>

namespace r_test {

// A file of the file system before, its writes and steps checked first.
class FaultyFileSystem::FaultyFile final : public R_A_FileSystem::File {
public:
    // Wraps a file that the previously installed file system opened. path_ is what the rules are
    // matched against, and written_ counts the bytes already passed on to the inner file.
    FaultyFile(FaultyFileSystem& fs, std::unique_ptr<File> inner, std::string path)
        : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}

    bool write(const unsigned char* bytes, size_t n) override {
        // A zero-length write succeeds without consulting the rules, so it neither uses up a
        // counted call nor counts as a failure.
        if (n == 0) return true;
        // Only the bytes that the rule still allows are passed on. With a limit of 10, 8 bytes
        // already written and n = 5, taken is 2, those 2 bytes are written and the call returns
        // false. With a limit of 0 nothing is written at all.
        size_t taken = fs_.writable(path_, written_, n);
        if (taken > 0 && !inner_->write(bytes, taken)) return false;
        written_ += static_cast<long long>(taken);
        return taken == n;
    }
    void startWriteBack(long long offset, long long length) override { inner_->startWriteBack(offset, length); }
    // A Sync rule fails the call without touching the inner file; skipDiskWaits_ skips the real
    // sync but still reports success.
    bool sync() override { return !fs_.fails(Step::Sync, path_) && (fs_.skipDiskWaits_ || inner_->sync()); }
    bool close() override {
        // The file is closed all the same: a failed close still ends it.
        bool ok = inner_->close();
        return !fs_.fails(Step::Close, path_) && ok;
    }

private:
    FaultyFileSystem& fs_;
    std::unique_ptr<File> inner_;
    std::string path_;
    long long written_ = 0;
};

// Installs itself as the process file system and sends the real work to the one installed before
// it; the destructor puts that one back.
FaultyFileSystem::FaultyFileSystem()
    : previous_(R_A_FileSystem::install(this)), inner_(*previous_) {}

FaultyFileSystem::~FaultyFileSystem() { R_A_FileSystem::install(previous_); }

// The rule applies to every path that contains pathPart and lets through at most n bytes in total
// per opened file.
void FaultyFileSystem::failWritesAfter(long long n, const std::string& pathPart) {
    std::lock_guard<std::mutex> hold(mutex_);
    rules_.push_back({Step::Write, pathPart, n});
}

void FaultyFileSystem::fail(Step step, const std::string& pathPart) {
    std::lock_guard<std::mutex> hold(mutex_);
    rules_.push_back({step, pathPart, 0});
}

// Makes the n-th checked call from now fail, once. With n = 2 the first call counts down to 1 and
// passes, and the second reaches 0 and fails; after that the counter stays at 0 and is off.
void FaultyFileSystem::failCall(long long n) {
    std::lock_guard<std::mutex> hold(mutex_);
    callsToFailure_ = n;
}

void FaultyFileSystem::giveStamp(const std::optional<Stamp>& stamp) {
    std::lock_guard<std::mutex> hold(mutex_);
    stamp_ = stamp;
}

// Removes every fault but leaves failures_ as it is, so a test can still count what already
// failed.
void FaultyFileSystem::heal() {
    std::lock_guard<std::mutex> hold(mutex_);
    rules_.clear();
    stamp_.reset();
    callsToFailure_ = 0;
}

int FaultyFileSystem::failures() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return failures_;
}

// The first matching rule in insertion order wins, matched by substring. The callers hold mutex_.
const FaultyFileSystem::Rule* FaultyFileSystem::rule(Step step, const std::string& path) const {
    for (const Rule& r : rules_)
        if (r.step == step && path.find(r.pathPart) != std::string::npos) return &r;
    return nullptr;
}

bool FaultyFileSystem::countedCallFails() {
    if (callsToFailure_ <= 0 || --callsToFailure_ > 0) return false;
    ++failures_;
    return true;
}

// A counted failure is checked before the rules; both add to failures_.
bool FaultyFileSystem::fails(Step step, const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (countedCallFails()) return true;
    if (!rule(step, path)) return false;
    ++failures_;
    return true;
}

// Returns n when no write rule applies or the total stays within the limit. Otherwise it returns
// what is left up to the limit, never below 0. A counted failure returns 0.
size_t FaultyFileSystem::writable(const std::string& path, long long written, size_t n) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (countedCallFails()) return 0;
    const Rule* limit = rule(Step::Write, path);
    if (!limit || written + static_cast<long long>(n) <= limit->afterBytes) return n;
    ++failures_;
    return static_cast<size_t>(std::max(0LL, limit->afterBytes - written));
}

std::unique_ptr<R_A_FileSystem::File> FaultyFileSystem::wrap(std::unique_ptr<File> file, const std::string& path) {
    // A file the inner system could not open stays null and is not wrapped.
    if (!file) return nullptr;
    return std::make_unique<FaultyFile>(*this, std::move(file), path);
}

std::unique_ptr<R_A_FileSystem::File> FaultyFileSystem::create(const std::string& path) {
    if (fails(Step::Create, path)) return nullptr;
    return wrap(inner_.create(path), path);
}

std::unique_ptr<R_A_FileSystem::File> FaultyFileSystem::createTemporary(const std::string& prefix,
                                                                        std::string& path) {
    // The Create rule is matched against the prefix, because the temporary file's path is known
    // only after it has been created.
    if (fails(Step::Create, prefix)) return nullptr;
    std::unique_ptr<File> file = inner_.createTemporary(prefix, path);
    return wrap(std::move(file), path);
}

R_A_FileSystem::Stamp FaultyFileSystem::stamp(const std::string& path) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (stamp_) return *stamp_;
    }
    return inner_.stamp(path);
}

std::string FaultyFileSystem::linkedFile(const std::string& path) { return inner_.linkedFile(path); }

bool FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    // Rename, link and copyPermissions match against "from\nto", so one pathPart can hit either
    // name.
    if (fails(Step::Rename, from + '\n' + to)) return false;
    return inner_.rename(from, to);
}

// Remove, linkedFile, ownFilesIn and lockExclusive pass straight through, with no fault and no
// counted call.
bool FaultyFileSystem::remove(const std::string& path) { return inner_.remove(path); }

bool FaultyFileSystem::link(const std::string& existing, const std::string& name) {
    if (fails(Step::Link, existing + '\n' + name)) return false;
    return inner_.link(existing, name);
}

bool FaultyFileSystem::setMode(const std::string& path, unsigned mode) {
    if (fails(Step::SetMode, path)) return false;
    return inner_.setMode(path, mode);
}

bool FaultyFileSystem::copyPermissions(const std::string& from, const std::string& to) {
    if (fails(Step::CopyPermissions, from + '\n' + to)) return false;
    return inner_.copyPermissions(from, to);
}

bool FaultyFileSystem::syncFolder(const std::string& folder) {
    if (fails(Step::SyncFolder, folder)) return false;
    return skipDiskWaits_ || inner_.syncFolder(folder);
}

std::vector<std::string> FaultyFileSystem::ownFilesIn(const std::string& folder, const std::string& prefix) {
    return inner_.ownFilesIn(folder, prefix);
}

std::unique_ptr<R_A_FileSystem::Lock> FaultyFileSystem::lockExclusive(const std::string& path, bool wait,
                                                                      const std::string& guarded,
                                                                      LockRefusal* refusal) {
    return inner_.lockExclusive(path, wait, guarded, refusal);
}

}  // namespace r_test
