// One change of several files, all or nothing (see r_stagedfiles.h).
#include "r_stagedfiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "r_a_filesystem.h"
#include "r_assert.h"
#include "r_pathutil.h"
#include "r_systemrandom.h"

R_StagedFiles::~R_StagedFiles() {
    if (!finished_) rollBack();
}

std::string R_StagedFiles::check(const std::string& target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return std::string();
    return S_ISDIR(st.st_mode) ? "a folder stands where the file goes" : "not a file";
}

size_t R_StagedFiles::add(const std::string& target, bool& added) {
    for (size_t i = 0; i < jobs_.size(); ++i) {
        if (jobs_[i].target == target) {
            added = false;
            return i;
        }
    }
    jobs_.push_back({target, std::string(), std::string(), false});
    added = true;
    return jobs_.size() - 1;
}

bool R_StagedFiles::isTarget(const std::string& path) const {
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.target == path; });
}

std::string R_StagedFiles::freshName(const std::string& prefix) const {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (!getSystemRandom(random, sizeof random)) return std::string();
        std::string name = prefix;
        for (unsigned char r : random) name.push_back(kLetters[r % (sizeof kLetters - 1)]);
        struct stat st {};
        if (isTarget(name) || ::lstat(name.c_str(), &st) == 0) continue;
        return errno == ENOENT ? name : std::string();
    }
    return std::string();
}

std::string R_StagedFiles::stage(size_t job, std::string_view bytes, unsigned mode) {
    R_REQUIRE(job < jobs_.size() && !jobs_[job].placed, "job < count() && putInPlace was not called");
    R_A_FileSystem& fs = R_A_FileSystem::current();
    Job& j = jobs_[job];
    if (!j.staged.empty()) fs.remove(j.staged);
    j.staged.clear();
    std::string path;
    std::unique_ptr<R_A_FileSystem::File> file = fs.createTemporary(j.target + "." + mark_ + "-new-", path);
    if (!file) return "the new file could not be created beside it";
    std::string failure;
    // The staged name is new (made exclusively); one that a target of this
    // change has would be overwritten by that target's rename.
    if (isTarget(path)) failure = "the staged name is a target of the change";
    if (failure.empty() && !bytes.empty() &&
        !file->write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
        failure = "the new file could not be written";
    // The mode before the sync, so that it reaches the disk with the bytes.
    if (failure.empty() && !fs.setMode(path, mode)) failure = "the new file's mode could not be set";
    if (failure.empty() && !file->sync()) failure = "the new file could not be synced to the disk";
    if (!file->close() && failure.empty()) failure = "the new file could not be closed";
    if (failure.empty()) {
        j.staged = path;
    } else {
        fs.remove(path);
    }
    return failure;
}

bool R_StagedFiles::keepAside(Job& job) const {
    struct stat st {};
    if (::lstat(job.target.c_str(), &st) != 0) return errno == ENOENT;  // nothing to keep
    std::string aside = freshName(job.target + "." + mark_ + "-old-");
    if (aside.empty() || !R_A_FileSystem::current().link(job.target, aside)) return false;
    job.aside = aside;
    return true;
}

bool R_StagedFiles::putBack(const Job& job) const {
    R_A_FileSystem& fs = R_A_FileSystem::current();
    struct stat st {};
    if (!job.aside.empty()) {
        if (!fs.rename(job.aside, job.target)) return false;
        // Two jobs named one file (through a linked folder): the later one
        // put its old file back already, so the rename found both names on
        // one file and did nothing. The aside name goes.
        if (::lstat(job.aside.c_str(), &st) == 0) fs.remove(job.aside);
        return true;
    }
    // A target that had no old file; gone already when two jobs named it.
    return fs.remove(job.target) || (::lstat(job.target.c_str(), &st) != 0 && errno == ENOENT);
}

std::vector<std::string> R_StagedFiles::folders() const {
    std::vector<std::string> all;
    for (const Job& job : jobs_) {
        std::string folder = folderOfEntry(job.target);
        if (std::find(all.begin(), all.end(), folder) == all.end()) all.push_back(folder);
    }
    return all;
}

bool R_StagedFiles::fail(size_t job, const std::string& why, size_t& failedJob, std::string& reason) {
    failedJob = job;
    reason = why;
    std::vector<std::string> stranded = rollBack();
    for (const std::string& target : stranded)
        reason += "; " + target + " could not be put back (its old file is kept beside it)";
    return false;
}

bool R_StagedFiles::putInPlace(size_t& failedJob, std::string& reason) {
    R_REQUIRE(!finished_, "the change is not finished");
    R_A_FileSystem& fs = R_A_FileSystem::current();
    for (size_t i = 0; i < jobs_.size(); ++i)
        if (jobs_[i].staged.empty()) return fail(i, "not staged", failedJob, reason);
    // Every old file is kept before any target changes: a file system that
    // cannot give a second name fails the change while nothing has moved.
    for (size_t i = 0; i < jobs_.size(); ++i)
        if (!keepAside(jobs_[i])) return fail(i, "the old file could not be kept aside", failedJob, reason);
    for (size_t i = 0; i < jobs_.size(); ++i) {
        Job& job = jobs_[i];
        if (!fs.rename(job.staged, job.target)) return fail(i, "could not take its place", failedJob, reason);
        job.staged.clear();
        job.placed = true;
    }
    // The renames must survive a crash before anything records the change.
    for (const std::string& folder : folders()) {
        if (fs.syncFolder(folder)) continue;
        size_t first = 0;
        while (folderOfEntry(jobs_[first].target) != folder) ++first;
        return fail(first, "its folder could not be synced to the disk", failedJob, reason);
    }
    return true;
}

void R_StagedFiles::finish() {
    R_A_FileSystem& fs = R_A_FileSystem::current();
    for (Job& job : jobs_) {
        if (!job.aside.empty()) fs.remove(job.aside);
        job.aside.clear();
        job.placed = false;  // the new file is the target's own now
    }
    finished_ = true;
}

std::vector<std::string> R_StagedFiles::rollBack() {
    R_A_FileSystem& fs = R_A_FileSystem::current();
    std::vector<std::string> stranded;
    bool moved = false;
    // Backwards: of two jobs on one file, the first one's old file stays.
    for (auto job = jobs_.rbegin(); job != jobs_.rend(); ++job) {
        if (job->placed) {
            moved = true;
            job->placed = false;
            // Put back, the aside name is gone; else it keeps the old file.
            if (!putBack(*job)) stranded.push_back(job->target);
            job->aside.clear();
        }
        if (!job->staged.empty()) fs.remove(job->staged);
        job->staged.clear();
        // A job not placed: its old file still has its own name too.
        if (!job->aside.empty()) fs.remove(job->aside);
        job->aside.clear();
    }
    if (moved)
        for (const std::string& folder : folders()) fs.syncFolder(folder);
    return stranded;
}
