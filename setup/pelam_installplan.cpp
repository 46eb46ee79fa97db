// Everything one installation writes, all or nothing (see pelam_installplan.h).
#include "pelam_installplan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "r_a_registry.h"
#include "r_pathutil.h"

namespace {

// Creates the folder (and missing parents); the created ones are remembered,
// deepest last. Every user may enter them, whatever the process's file
// creation mask: an installation for all users must start for all of them.
bool makeFolder(const std::string& dir, std::vector<std::string>& created) {
    std::string path = dir;
    while (path.size() > 1 && isPathSeparator(path.back())) path.pop_back();
    if (folderExists(path)) return true;
    std::string parent, name;
    splitPath(path, parent, name);
    if (!name.empty() && parent != path && !makeFolder(parent, created)) return false;
    if (::mkdir(path.c_str(), 0755) != 0) return errno == EEXIST && folderExists(path);
    created.push_back(path);
    return ::chmod(path.c_str(), 0755) == 0;
}

// The medium's file source as bytes and the mode of its installed copy; the
// empty text on success, else the reason. Installed files are readable by
// every user, and programs (a source executable by anyone) executable by
// every user: an installation for all users must start for all of them,
// whatever mode the source had.
std::string readSource(const std::string& source, std::string& bytes, unsigned& mode) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a file";
    if (!readWholeFile(source, bytes)) return "cannot be read";
    mode = (st.st_mode & 0111) != 0 ? 0755 : 0644;
    return std::string();
}

}  // namespace

void Pelam_InstallPlan::copy(const std::string& source, const std::string& target) {
    bool added = false;
    files_.add(target, added);
    if (added) contents_.push_back({source, std::string(), 0644});
}

bool Pelam_InstallPlan::text(const std::string& target, std::string bytes, unsigned mode) {
    bool added = false;
    files_.add(target, added);
    if (added) contents_.push_back({std::string(), std::move(bytes), mode});
    return added;
}

void Pelam_InstallPlan::check(std::vector<std::string>& failures) const {
    for (size_t job = 0; job < files_.count(); ++job) {
        std::string why = R_StagedFiles::check(files_.target(job));
        if (!why.empty()) failures.push_back(files_.target(job) + ": " + why);
    }
}

void Pelam_InstallPlan::stageAll(const Pelam_Installer::Progress& progress, int& position, int range,
                                 std::vector<std::string>& failures) {
    for (size_t job = 0; job < files_.count(); ++job) {
        const Content& content = contents_[job];
        position = std::min(position + 1, range - 1);
        progress(position, range, content.source);
        std::string copied;
        unsigned mode = content.mode;
        std::string failure = content.source.empty() ? std::string() : readSource(content.source, copied, mode);
        if (failure.empty())
            failure = files_.stage(job, content.source.empty() ? content.bytes : copied, mode);
        if (!failure.empty())
            failures.push_back((content.source.empty() ? files_.target(job) : content.source) + ": " + failure);
    }
}

bool Pelam_InstallPlan::writeSettings(R_A_Registry& store, Pelam_SetupOutcome& outcome) {
    for (const auto& [name, value] : settings_) {
        // Kept before the write: a write reported as failed may still have
        // changed the value.
        Previous previous{name, false, std::string()};
        previous.had = store.getString(name, previous.value);
        previous_.push_back(previous);
        outcome.store(store, name.c_str(), value);
        if (!outcome.ok()) return false;
    }
    return true;
}

void Pelam_InstallPlan::restoreSettings(R_A_Registry& store, Pelam_SetupOutcome& outcome) {
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it) {
        // A value that a failed write left as it was needs no write.
        std::string now;
        bool has = store.getString(it->name, now);
        if (has == it->had && (!has || now == it->value)) continue;
        bool back = it->had ? store.setString(it->name, it->value) : store.deleteValue(it->name);
        if (!back) outcome.failures.push_back("setting \"" + it->name + "\": its previous value could not be put back");
    }
    previous_.clear();
}

void Pelam_InstallPlan::takeBack(std::vector<std::string>& failures) {
    for (const std::string& target : files_.rollBack())
        failures.push_back(target + ": could not be put back (its old file is kept beside it)");
    for (auto dir = madeFolders_.rbegin(); dir != madeFolders_.rend(); ++dir) ::rmdir(dir->c_str());
    madeFolders_.clear();
}

void Pelam_InstallPlan::carryOut(R_A_Registry& store, const Pelam_Installer::Progress& progress, int& position,
                                 int range, Pelam_SetupOutcome& outcome) {
    std::vector<std::string>& failures = outcome.failures;
    for (const std::string& dir : folders_) {
        if (makeFolder(dir, madeFolders_)) continue;
        failures.push_back(dir + ": " + std::strerror(errno));
        takeBack(failures);
        return;
    }
    stageAll(progress, position, range, failures);
    size_t failedJob = 0;
    std::string reason;
    if (failures.empty() && !files_.putInPlace(failedJob, reason))
        failures.push_back(files_.target(failedJob) + ": " + reason);
    // The store last: it tells the program and the updater where the
    // installation is, so it names only one that is whole.
    if (failures.empty() && !writeSettings(store, outcome)) restoreSettings(store, outcome);
    if (!failures.empty()) {
        takeBack(failures);
        return;
    }
    files_.finish();
}
