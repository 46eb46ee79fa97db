// Files written beside their targets, then renamed into place (see r_stagedfiles.h).
#include "r_stagedfiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "r_newfile.h"

size_t R_StagedFiles::add(const std::string& target, bool& added) {
    for (size_t i = 0; i < jobs_.size(); ++i) {
        if (jobs_[i].target == target) {
            added = false;
            return i;
        }
    }
    jobs_.push_back({target, false});
    added = true;
    return jobs_.size() - 1;
}

std::string R_StagedFiles::stage(size_t job, std::string_view bytes, unsigned mode) {
    Job& j = jobs_[job];
    std::string failure = writeNewFile(stagedName(j), bytes, mode);
    j.staged = failure.empty();
    return failure;
}

bool R_StagedFiles::renameAll(size_t& failedJob, std::string& reason) {
    // Nothing moves unless every file is staged.
    for (size_t i = 0; i < jobs_.size(); ++i) {
        if (!jobs_[i].staged) {
            failedJob = i;
            reason = "not staged";
            rollBack();
            return false;
        }
    }
    for (size_t i = 0; i < jobs_.size(); ++i) {
        Job& job = jobs_[i];
        if (std::rename(stagedName(job).c_str(), job.target.c_str()) != 0) {
            failedJob = i;
            reason = std::strerror(errno);
            rollBack();
            return false;
        }
        job.staged = false;
    }
    return true;
}

void R_StagedFiles::rollBack() {
    for (Job& job : jobs_) {
        if (job.staged) ::unlink(stagedName(job).c_str());
        job.staged = false;
    }
}
