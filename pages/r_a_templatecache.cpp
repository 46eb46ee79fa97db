// Template cache (see r_a_templatecache.h).
#include "r_a_templatecache.h"

#include <climits>

#include "r_pathutil.h"

namespace {
// Templates are addressed with int positions.
constexpr long long kMaxTemplateSize = INT_MAX / 2;
}  // namespace

std::shared_ptr<const std::string> R_A_TemplateCache::readFile(const std::string& filename,
                                                              R_A_FileSystem::Stamp* stamp) {
    R_A_FileSystem& files = R_A_FileSystem::current();
    // Only a regular file is opened: a pipe or device would block or never end.
    R_A_FileSystem::Stamp before = files.stamp(filename);
    if (!before.known() || before.size > kMaxTemplateSize) return nullptr;
    auto text = std::make_shared<std::string>();
    if (!readWholeFile(filename, *text) || text->size() > static_cast<size_t>(kMaxTemplateSize)) return nullptr;
    // A file changed while it was read is given a stamp that never matches,
    // so that it is read again at its next use.
    if (stamp) *stamp = files.stamp(filename) == before ? before : R_A_FileSystem::Stamp();
    return text;
}

std::shared_ptr<const R_A_Template> R_A_TemplateCache::open(const std::string& filename) {
    auto found = entries_.find(filename);
    if (found != entries_.end()) {
        if (!found->second.recent && found->second.stamp == R_A_FileSystem::current().stamp(filename))
            return found->second.parsed;
        entries_.erase(found);
    }
    Entry entry;
    std::shared_ptr<const std::string> text = readFile(filename, &entry.stamp);
    if (!text) return nullptr;
    entry.recent = !entry.stamp.known() || entry.stamp.recentlyChanged();
    entry.parsed = std::make_shared<const R_A_Template>(std::move(text), resolver_, deepest_);
    std::shared_ptr<const R_A_Template> parsed = entry.parsed;
    entries_.emplace(filename, std::move(entry));
    return parsed;
}
