// Path and argument helpers (see r_pathutil.h).
#include "r_pathutil.h"

#include "r_czechtext.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
// Scans from the end, so the result is the index of the last '/' or '\'. It is npos when the path
// holds neither: "a\b/c" gives 3.
size_t lastSeparator(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isPathSeparator(path[i - 1])) return i - 1;
    return std::string_view::npos;
}
}  // namespace

void splitPath(std::string_view path, std::string& dir, std::string& name) {
    size_t sep = lastSeparator(path);
    // Without a separator the whole path becomes the directory and the name is emptied:
    // "readme.txt" gives dir "readme.txt" and name "".
    if (sep == std::string_view::npos) {
        dir.assign(path);
        name.clear();
        return;
    }
    // The separator stays with the directory: "docs/a.txt" splits at 4 into "docs/" and "a.txt".
    dir.assign(path.substr(0, sep + 1));
    name.assign(path.substr(sep + 1));
}

std::string folderOfEntry(const std::string& path) {
    // Only '/' is searched here, unlike lastSeparator, so "a\b" has no slash and yields ".".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // A slash at index 0 marks an entry of the root; substr(0, 0) would give an empty folder
    // instead of "/".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void addBackslash(std::string& path) {
    if (path.empty() || !isPathSeparator(path.back())) path.push_back(kPathSeparator);
}

void setExtension(std::string& path, std::string_view ext) {
    size_t sep = lastSeparator(path);
    size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
    size_t dot = path.rfind('.');
    // A dot before nameStart lies in a folder name, so "v1.2/readme" gets ".ext" appended rather
    // than being cut at the folder's dot.
    if (dot == std::string::npos || dot < nameStart) {
        path.push_back('.');
    } else {
        // Keeps the dot and drops what follows it: "a/b.txt" with "htm" becomes "a/b.htm".
        path.resize(dot + 1);
    }
    path.append(ext);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overloads of std::filesystem report a failure as false instead of throwing;
    // an empty path is refused before any lookup.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

namespace {
// Larger files, and sizes that are no sizes, are read in chunks.
constexpr long kOneReadLimit = 1L << 30;
}  // namespace

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // One read where the size is known; then in chunks until the end, should
    // the file have grown meanwhile. A folder reports no usable size and
    // fails on the first read.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        // ftell gives -1 on failure, so only a size above 0 and below kOneReadLimit is read in one
        // piece; any other size falls through to the chunk loop.
        long size = std::ftell(f);
        std::rewind(f);
        if (size > 0 && size < kOneReadLimit) {
            out.resize(static_cast<size_t>(size));
            // Shrinks out to what fread actually delivered, so a file that shrank meanwhile leaves
            // no zero bytes at the end.
            out.resize(std::fread(out.data(), 1, out.size(), f));
        }
    }
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    bool error = std::ferror(f) != 0;
    std::fclose(f);
    // Partial data is dropped on a read error, so false always comes with an empty out.
    if (error) out.clear();
    return !error;
}

bool fileExistsIn(std::string_view name, std::string_view dir) {
    std::string path(dir);
    path.append(name);
    return fileExists(path);
}

std::string unquote(std::string_view src, size_t max) {
    size_t p = 0;
    while (p < src.size() && static_cast<unsigned char>(src[p]) < 33) ++p;
    std::string_view rest = src.substr(p);
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
        // Without a matching closing quote the text runs to the end: "\"abc" gives "abc".
        size_t close = rest.find(rest[0], 1);
        rest = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    }
    // max is applied after the quotes are removed, so the quotes do not count toward it.
    return std::string(rest.substr(0, max));
}

bool isSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // ".." is refused anywhere in the name, so "a..b" is rejected too, not only a ".." path
    // component.
    return name.find("..") == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string pathText(std::string_view path) { return r_czech::fromUtf8(path); }
