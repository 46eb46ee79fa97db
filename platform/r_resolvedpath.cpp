// Where a path really leads (see r_resolvedpath.h).
#include "r_resolvedpath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string_view>

namespace {

// As the system counts: more links than this on one path is a loop.
constexpr int kMaxLinks = 40;

// The components of path in order, empty ones (doubled or trailing
// separators) left out.
std::deque<std::string> componentsOf(std::string_view path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool readLink(const std::string& path, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return !target.empty();
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string resolvedPath(const std::string& path) {
    if (path.empty()) return std::string();
    // The part resolved so far, without a trailing separator ("" is the root).
    std::string done;
    if (path[0] != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd) return std::string();
        done = cwd;
        ::free(cwd);
        if (done == "/") done.clear();
    }
    std::deque<std::string> rest = componentsOf(path);
    int links = 0;
    while (!rest.empty()) {
        std::string part = std::move(rest.front());
        rest.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            // done holds no link, so its parent is the text before its last
            // component; the root is its own parent.
            if (!done.empty()) done.erase(done.rfind('/'));
            continue;
        }
        std::string next = done + '/' + part;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT) return std::string();
            done = std::move(next);  // not there yet: kept as written
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            std::string target;
            if (++links > kMaxLinks || !readLink(next, target)) return std::string();
            std::deque<std::string> parts = componentsOf(target);
            rest.insert(rest.begin(), parts.begin(), parts.end());
            if (target[0] == '/') done.clear();
            continue;
        }
        if (!rest.empty() && !S_ISDIR(st.st_mode)) return std::string();
        done = std::move(next);
    }
    return done.empty() ? "/" : done;
}

namespace {

bool within(const std::string& root, const std::string& real) {
    if (root.empty() || real.empty()) return false;
    if (root == "/") return real != "/";
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/';
}

// The entry path names: its folder resolved, its last name as written (a
// link there is the entry itself). "." and ".." name no entry of their own.
std::string entryOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return resolvedPath(path);
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    std::string real = resolvedPath(folder);
    if (real.empty()) return real;
    return real == "/" ? "/" + name : real + "/" + name;
}

}  // namespace

bool isInsideFolder(const std::string& folder, const std::string& path) {
    const std::string root = resolvedPath(folder);
    return within(root, entryOf(path)) && within(root, resolvedPath(path));
}
