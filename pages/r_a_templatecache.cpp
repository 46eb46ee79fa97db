// Template cache (see r_a_templatecache.h).
#include "r_a_templatecache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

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
}  // namespace

std::shared_ptr<const std::string> R_A_TemplateCache::readFile(const std::string& filename, struct stat* status) {
    if (filename.empty()) return nullptr;
    int fd = ::open(filename.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7fffff00L) {
        ::close(fd);
        return nullptr;
    }
    auto text = std::make_shared<std::string>(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < text->size()) {
        ssize_t n = ::read(fd, text->data() + got, text->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got < text->size()) return nullptr;
    if (status) *status = st;
    return text;
}

R_A_Parser R_A_TemplateCache::open(const std::string& filename) {
    struct stat now;
    auto found = entries_.find(filename);
    if (found != entries_.end()) {
        if (!found->second.recent && ::stat(filename.c_str(), &now) == 0 && sameFile(now, found->second.status))
            return R_A_Parser(found->second.text);
        entries_.erase(found);
    }
    Entry entry;
    entry.text = readFile(filename, &entry.status);
    if (!entry.text) return R_A_Parser(std::shared_ptr<const std::string>());
    entry.recent = changedRecently(entry.status);
    R_A_Parser parser(entry.text);
    entries_.emplace(filename, std::move(entry));
    return parser;
}
