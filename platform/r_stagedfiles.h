// R_StagedFiles: one change of several files made all or nothing, the one
// piece of code behind an installation and an update. Each new file is
// written beside its target under a fresh name (stage); only when all are
// written does putInPlace keep each old file aside under a second name of
// its own (a hard link, so that no target is ever missing), rename every new
// file over its target and sync the folders. Any failure puts every old file
// back. A caller whose record of the change fails after putInPlace undoes it
// with rollBack; finish() ends the change and drops the old files.
// Invariants: every target is its old file or its whole new one, never
// missing and never partly written; until finish() the old file of every
// replaced target is kept under its aside name; staged and aside names are
// taken by no file and by no target of the change. Every step that changes a
// file goes through R_A_FileSystem, so that a test can fail each one.
// A file system without hard links, or one that refuses a second name for
// another user's file, fails the change before anything has moved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class R_StagedFiles {
public:
    // mark: the word in the names of the staged and the aside files
    // (target + "." + mark + "-new-..." and "-old-...").
    explicit R_StagedFiles(std::string mark) : mark_(std::move(mark)) {}
    // Undoes what was not finished (rollBack).
    ~R_StagedFiles();
    R_StagedFiles(const R_StagedFiles&) = delete;
    R_StagedFiles& operator=(const R_StagedFiles&) = delete;

    // Whether target can take a new file: nothing is there yet, or a file
    // or a link (replaced itself, never followed). The empty text, else why
    // not (a folder, another kind of entry, a path that cannot be looked at).
    static std::string check(const std::string& target);

    // The job that writes target: a new one (added true), or the one already
    // writing it (added false). Every target is added before any is staged,
    // so that no staged or aside name is one of them.
    size_t add(const std::string& target, bool& added);
    size_t count() const { return jobs_.size(); }
    const std::string& target(size_t job) const { return jobs_[job].target; }

    // Writes the job's new file, bytes with the given mode, synced to the
    // disk; the empty text on success, else the reason (and nothing of it is
    // left). Precondition: putInPlace was not called.
    std::string stage(size_t job, std::string_view bytes, unsigned mode);

    // Puts every staged file in place, the old files kept aside, and syncs
    // the folders. When a job was not staged, or a step fails, failedJob and
    // reason tell which and why and every target is put back as it was (the
    // reason names any that could not be); nothing staged is left.
    bool putInPlace(size_t& failedJob, std::string& reason);

    // Ends the change: the old files kept aside are removed.
    void finish();

    // Undoes the change: staged files are removed and, after putInPlace, every
    // target gets its old file back (one that had none is removed) and the
    // folders are synced. Returns the targets that could not be put back; the
    // old file of each stays under its aside name.
    std::vector<std::string> rollBack();

private:
    struct Job {
        std::string target;
        std::string staged;  // the new file beside the target; empty: none
        std::string aside;   // the old file's second name; empty: none kept
        bool placed = false;  // the new file took the target's name
    };

    bool isTarget(const std::string& path) const;
    // prefix plus six random letters and digits: a name of no entry and of
    // no target; empty when no random letters can be had.
    std::string freshName(const std::string& prefix) const;
    // Keeps the target's old file (if any) under a fresh aside name.
    bool keepAside(Job& job) const;
    // Gives the placed job's target its old file back (removes the new one
    // where there was none); false when that did not happen.
    bool putBack(const Job& job) const;
    // Fails the change at job for reason: everything is put back.
    bool fail(size_t job, const std::string& why, size_t& failedJob, std::string& reason);
    // The folders of the targets, each once, in the order of their first job.
    std::vector<std::string> folders() const;

    std::string mark_;
    std::vector<Job> jobs_;
    bool finished_ = false;
};
