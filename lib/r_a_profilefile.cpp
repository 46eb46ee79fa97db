// Private-profile settings file (see r_a_profilefile.h).
#include "r_a_profilefile.h"

#include <filesystem>
#include <functional>
#include <mutex>

#include "r_a_filesystem.h"
#include "r_fileoutputstream.h"
#include "r_pathutil.h"
#include "r_textutil.h"

namespace {
std::string_view trimmed(std::string_view s) { return r_text::trimmed(s, r_text::isNormSpace); }

bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::string text;
    if (!readWholeFile(path, text)) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

// The section named by a header line, or false when the line is no header.
bool headerOf(std::string_view line, std::string_view& section) {
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    section = trimmed(line.substr(1, line.size() - 2));
    return true;
}

// Splits an entry line; false for blank lines, comments and lines without '='.
bool entryOf(std::string_view line, std::string_view& name, std::string_view& value) {
    std::string_view t = trimmed(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    name = trimmed(t.substr(0, eq));
    value = trimmed(t.substr(eq + 1));
    return true;
}

std::string decodeValue(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[i + 1];
            if (n == '\\' || n == 'n' || n == 'r') {
                out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : '\\');
                ++i;
                continue;
            }
        }
        out.push_back(v[i]);
    }
    return out;
}

std::string encodeValue(std::string_view v) {
    std::string out;
    for (char c : v) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out.push_back(c);
        }
    }
    bool quote = !out.empty() &&
                 (r_text::isNormSpace(out.front()) || r_text::isNormSpace(out.back()) || out.front() == '"');
    return quote ? "\"" + out + "\"" : out;
}
// Calls visit(name, raw value) for each entry of the section, in file order,
// until it returns true.
template <typename Visit>
void forEachEntry(const std::vector<std::string>& lines, std::string_view section, Visit visit) {
    std::string_view current;
    for (const std::string& line : lines) {
        std::string_view n, v;
        if (headerOf(line, current)) continue;
        if (r_text::equalsNoCase(current, section) && entryOf(line, n, v) && visit(n, v)) break;
    }
}
}  // namespace

std::shared_ptr<const std::vector<std::string>> R_A_ProfileFile::lines() const {
    R_A_FileSystem& files = R_A_FileSystem::current();
    R_A_FileSystem::Stamp before = files.stamp(path_);
    {
        std::lock_guard<std::mutex> guard(kept_->mutex);
        if (kept_->lines && before.known() && before == kept_->stamp) return kept_->lines;
    }
    auto read = std::make_shared<std::vector<std::string>>();
    if (!readLines(path_, *read)) return nullptr;
    // Kept only when the file stood still while it was read and has not
    // changed so recently that a later change could leave the same stamp.
    R_A_FileSystem::Stamp after = files.stamp(path_);
    std::lock_guard<std::mutex> guard(kept_->mutex);
    bool keep = before.known() && before == after && !before.recentlyChanged();
    kept_->stamp = keep ? before : R_A_FileSystem::Stamp();
    kept_->lines = keep ? read : nullptr;
    return read;
}

bool R_A_ProfileFile::get(std::string_view section, std::string_view name, std::string& value) const {
    std::shared_ptr<const std::vector<std::string>> all = lines();
    if (!all) return false;
    bool found = false;
    forEachEntry(*all, section, [&](std::string_view n, std::string_view v) {
        if (!r_text::equalsNoCase(n, name)) return false;
        value = decodeValue(v);
        return found = true;
    });
    return found;
}

bool R_A_ProfileFile::names(std::string_view section, std::vector<std::string>& out) const {
    std::shared_ptr<const std::vector<std::string>> all = lines();
    if (!all) return false;
    forEachEntry(*all, section, [&](std::string_view n, std::string_view) {
        out.emplace_back(n);
        return false;
    });
    return true;
}

bool R_A_ProfileFile::rewrite(const std::function<bool(std::vector<std::string>&)>& change) const {
    // Every write reads and rewrites the whole file: writes from the threads
    // of this process and from the other programs take turns, so that none
    // undoes another. A lock file that cannot be made (a folder without
    // write access) leaves the write to fail by itself.
    static std::mutex inProcess;
    std::lock_guard<std::mutex> guard(inProcess);
    std::unique_ptr<R_A_FileSystem::Lock> acrossProcesses =
        R_A_FileSystem::current().lockExclusive(path_ + ".lock", true, path_, nullptr);
    std::vector<std::string> lines;
    // A missing file starts empty; a file that exists but cannot be read is
    // never replaced by one holding only the new entry.
    if (!readLines(path_, lines)) {
        std::error_code ec;
        if (std::filesystem::exists(path_, ec) || ec) return false;
    }
    if (!change(lines)) return true;
    R_FileOutputStream out(path_, R_FileOutputStream::Mode::Atomic);
    for (const std::string& line : lines) {
        out.writeBlock(line);
        out.putByte('\n');
    }
    return out.commit();
}

bool R_A_ProfileFile::set(std::string_view section, std::string_view name, std::string_view value) const {
    return rewrite([&](std::vector<std::string>& lines) {
        std::string entry = std::string(name) + "=" + encodeValue(value);
        // Find the entry, or else the end of its section (after its last entry).
        bool inSection = section.empty();
        bool sectionSeen = inSection;
        size_t insertAt = inSection ? 0 : lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string_view header, n, v;
            if (headerOf(lines[i], header)) {
                inSection = r_text::equalsNoCase(header, section);
                if (inSection) {
                    sectionSeen = true;
                    insertAt = i + 1;
                }
                continue;
            }
            if (!inSection || !entryOf(lines[i], n, v)) continue;
            insertAt = i + 1;
            if (r_text::equalsNoCase(n, name)) {
                lines[i] = entry;
                return true;
            }
        }
        if (!sectionSeen) {
            lines.push_back("[" + std::string(section) + "]");
            insertAt = lines.size();
        }
        lines.insert(lines.begin() + static_cast<long>(insertAt), entry);
        return true;
    });
}

bool R_A_ProfileFile::erase(std::string_view section, std::string_view name) const {
    return rewrite([&](std::vector<std::string>& lines) {
        bool inSection = section.empty();
        bool erased = false;
        for (size_t i = 0; i < lines.size();) {
            std::string_view header, n, v;
            if (headerOf(lines[i], header)) inSection = r_text::equalsNoCase(header, section);
            if (inSection && entryOf(lines[i], n, v) && r_text::equalsNoCase(n, name)) {
                lines.erase(lines.begin() + static_cast<long>(i));
                erased = true;
            } else {
                ++i;
            }
        }
        return erased;
    });
}
