// Static routes of the local HTTP server. The name is taken from the path
// without its query, percent-decoded, and then checked, so that an encoded
// "%2e%2e" or "%2f" is refused like the plain one. The file is opened inside
// its folder without following links, so a link planted in a folder cannot
// lead out of it.
#include "pelam_staticfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "pelam_httpreply.h"
#include "pelam_output.h"
#include "r_textutil.h"
#include "r_urlutil.h"

namespace {

struct Route {
    std::string_view prefix;
    int folder;  // 0 temporary, 1 knowledge base, 2 pages
};
constexpr int kTempFolder = 0;
constexpr std::array<Route, 3> kRoutes = {{{"/_tmp/", kTempFolder}, {"/_kb/", 1}, {"/_pg/", 2}}};

struct Type {
    std::string_view extension;
    std::string_view contentType;
};
constexpr std::array<Type, 13> kTypes = {{
    {"bmp", "image/bmp"},
    {"pcx", "image/x-pcx"},
    {"wmf", "image/wmf"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"htm", "text/html; charset=windows-1250"},
    {"html", "text/html; charset=windows-1250"},
    {"ico", "image/x-icon"},
    {"pdf", "application/pdf"},
}};

bool notFound(R_A_ByteChannel& out) {
    std::string reply = pelam_http::plainReply("404 Not Found", "Not found");
    out.sendAll(reply.data(), reply.size());
    return false;
}

// Exactly size bytes of fd into bytes: false when the file ends before or
// goes on after them.
bool readExactly(int fd, long long size, std::string& bytes) {
    bytes.resize(static_cast<size_t>(size) + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got != static_cast<size_t>(size)) return false;
    bytes.resize(got);
    return true;
}

}  // namespace

bool Pelam_StaticFiles::isStaticPath(std::string_view path) {
    for (const Route& r : kRoutes)
        if (path.substr(0, r.prefix.size()) == r.prefix) return true;
    return false;
}

std::string Pelam_StaticFiles::contentType(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string_view extension = name.substr(dot + 1);
    for (const Type& t : kTypes)
        if (r_text::equalsNoCase(extension, t.extension)) return std::string(t.contentType);
    return {};
}

bool Pelam_StaticFiles::isPlainName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool Pelam_StaticFiles::locate(std::string_view path, std::string& folder, std::string& name, int& route) const {
    path = path.substr(0, path.find('?'));
    for (const Route& r : kRoutes) {
        if (path.substr(0, r.prefix.size()) != r.prefix) continue;
        route = r.folder;
        folder = r.folder == kTempFolder ? temp_ : r.folder == 1 ? kb_ : pages_;
        if (folder.empty() || !percentDecode(path.substr(r.prefix.size()), name)) return false;
        return isPlainName(name) && !contentType(name).empty();
    }
    return false;
}

std::string Pelam_StaticFiles::fileFor(std::string_view path) const {
    std::string folder, name;
    int route = 0;
    if (!locate(path, folder, name, route)) return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int Pelam_StaticFiles::openFile(std::string_view path, std::string& name, int& route) const {
    std::string folder;
    if (!locate(path, folder, name, route)) return -1;
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    // A link is not followed, even to a file beside it; a FIFO does not block.
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dir);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

bool Pelam_StaticFiles::serve(std::string_view path, R_A_ByteChannel& out) const {
    std::string name;
    int route = 0;
    int fd = openFile(path, name, route);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return notFound(out);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (route == kTempFolder) return serveKept(fd, st.st_size, fileFor(path), name, out);
    std::string header = pelam_http::head(
        "200 OK", {{"Content-Type", contentType(name)}, {"Content-Length", std::to_string(st.st_size)}});
    if (!out.sendAll(header.data(), header.size())) return false;
    char buffer[65536];
    long long left = st.st_size;
    while (left > 0) {
        ssize_t got = ::read(fd, buffer, static_cast<size_t>(std::min<long long>(left, sizeof buffer)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (!out.sendAll(buffer, static_cast<size_t>(got))) return false;
        left -= got;
    }
    return left == 0;  // a file that shrank while read leaves the reply short
}

bool Pelam_StaticFiles::serveKept(int fd, long long size, const std::string& file, const std::string& name,
                                  R_A_ByteChannel& out) const {
    // The registered size bounds what is read; the bytes read are the ones
    // checked and the ones sent.
    std::string bytes;
    if (!keeper_ || keeper_->keptSize(file) != size || !readExactly(fd, size, bytes) ||
        !keeper_->keepsTempFileBytes(file, bytes))
        return notFound(out);
    std::string reply = pelam_http::head(
        "200 OK", {{"Content-Type", contentType(name)}, {"Content-Length", std::to_string(bytes.size())}});
    reply += bytes;
    return out.sendAll(reply.data(), reply.size());
}
