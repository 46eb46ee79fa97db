// Files written beside their targets first, then renamed into place together.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The files of an installation or an update: each one's new content is
// written to a staged file beside its target (target + suffix), and only when
// all are staged are they renamed into place, in the order added. A failed
// run leaves no staged file behind; every target is either its old file or
// the whole new one.
class R_StagedFiles {
public:
    explicit R_StagedFiles(std::string suffix) : suffix_(std::move(suffix)) {}
    // Removes what is still staged.
    ~R_StagedFiles() { rollBack(); }
    R_StagedFiles(const R_StagedFiles&) = delete;
    R_StagedFiles& operator=(const R_StagedFiles&) = delete;

    // The job that writes target: a new one (added true), or the one already
    // writing it (added false; a second staged file of the same name would
    // remove the first).
    size_t add(const std::string& target, bool& added);
    size_t count() const { return jobs_.size(); }
    const std::string& target(size_t job) const { return jobs_[job].target; }

    // Writes the job's staged file with bytes and mode; the empty text on
    // success, else the reason (and nothing of it is left).
    std::string stage(size_t job, std::string_view bytes, unsigned mode);

    // Renames every staged file onto its target. The first that fails ends
    // it: failedJob and reason tell which and why, the files renamed before
    // it stay in place and the staged files not yet renamed are removed.
    // When a job was never staged (failedJob tells which), nothing is
    // renamed and the staged files are removed.
    bool renameAll(size_t& failedJob, std::string& reason);

    // Removes every staged file not yet renamed into place.
    void rollBack();

private:
    struct Job {
        std::string target;
        bool staged = false;
    };
    std::string stagedName(const Job& job) const { return job.target + suffix_; }

    std::string suffix_;
    std::vector<Job> jobs_;
};
