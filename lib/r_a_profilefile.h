// R_A_ProfileFile: a settings file of "[section]" headers and name=value
// lines, read and written entry by entry (the private-profile form). Names are
// matched without regard to ASCII letter case. Entries before the first header
// form the section "". Every write replaces the file atomically; lines it does
// not change (comments, other entries) are kept as they were.
// Values are stored on one line: '\', line feed and carriage return are
// written as "\\", "\n" and "\r"; a value with blanks at either end or a
// leading '"' is written in double quotes.
// The lines last read are kept while the file's stamp stays the same (see
// R_A_FileSystem::Stamp), so that reading a setting again costs no read of
// the file; a copy of the object shares them.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "r_a_filesystem.h"

class R_A_ProfileFile {
public:
    explicit R_A_ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // True when the section holds the name; value receives its text.
    bool get(std::string_view section, std::string_view name, std::string& value) const;
    // Sets or adds the entry, creating the file and the section when missing.
    // False (the file unchanged) when the file cannot be written.
    bool set(std::string_view section, std::string_view name, std::string_view value) const;
    // Removes the entry; true when the file holds it no more (a missing file
    // or entry is left as it is), false (the file unchanged) when the file
    // cannot be read or written.
    bool erase(std::string_view section, std::string_view name) const;
    // The names of the section's entries in file order; false when the file
    // cannot be read.
    bool names(std::string_view section, std::vector<std::string>& out) const;

private:
    // Reads the file's lines, lets change edit them and writes them back
    // atomically when change returns true; false when the file cannot be
    // read or written.
    bool rewrite(const std::function<bool(std::vector<std::string>&)>& change) const;
    // The file's lines, the kept ones while the file is unchanged; null when
    // the file cannot be read.
    std::shared_ptr<const std::vector<std::string>> lines() const;

    struct Kept {
        std::mutex mutex;
        R_A_FileSystem::Stamp stamp;
        std::shared_ptr<const std::vector<std::string>> lines;  // null: nothing kept
    };
    std::string path_;
    std::shared_ptr<Kept> kept_ = std::make_shared<Kept>();
};
