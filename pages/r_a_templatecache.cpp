// Template cache (see r_a_templatecache.h).
#include "r_a_templatecache.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "r_pathutil.h"

namespace {
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}
// True when the file changed less than two seconds before now.
bool changedRecently(const struct stat& st) {
    using namespace std::chrono;
    auto changed = system_clock::time_point(duration_cast<system_clock::duration>(
        seconds(std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec))));
    return system_clock::now() - changed < seconds(3);  // whole seconds: 2 s at least
}
// Templates are addressed with int positions.
constexpr off_t kMaxTemplateSize = INT_MAX / 2;
}  // namespace

std::shared_ptr<const std::string> R_A_TemplateCache::readFile(const std::string& filename, struct stat* status) {
    struct stat before, after;
    // Only a regular file is opened: a pipe or device would block or never end.
    if (filename.empty() || ::stat(filename.c_str(), &before) != 0 || !S_ISREG(before.st_mode) ||
        before.st_size > kMaxTemplateSize)
        return nullptr;
    auto text = std::make_shared<std::string>();
    if (!readWholeFile(filename, *text) || text->size() > static_cast<size_t>(kMaxTemplateSize)) return nullptr;
    // A file changed while it was read is given a status that never matches,
    // so that it is read again at its next use.
    if (::stat(filename.c_str(), &after) != 0 || !sameFile(before, after)) before.st_ino = 0, before.st_dev = 0;
    if (status) *status = before;
    return text;
}

std::shared_ptr<const R_A_Template> R_A_TemplateCache::open(const std::string& filename) {
    struct stat now;
    auto found = entries_.find(filename);
    if (found != entries_.end()) {
        if (!found->second.recent && ::stat(filename.c_str(), &now) == 0 && sameFile(now, found->second.status))
            return found->second.parsed;
        entries_.erase(found);
    }
    Entry entry;
    std::shared_ptr<const std::string> text = readFile(filename, &entry.status);
    if (!text) return nullptr;
    entry.recent = entry.status.st_ino == 0 || changedRecently(entry.status);
    entry.parsed = std::make_shared<const R_A_Template>(std::move(text), resolver_, deepest_);
    std::shared_ptr<const R_A_Template> parsed = entry.parsed;
    entries_.emplace(filename, std::move(entry));
    return parsed;
}
