// R_A_TemplateCache: the page templates read so far, by file name, so that a
// request does not read its template from disk again. Each use compares the
// file's identity, size and times with those it had when it was read and
// reads it again when any differ, so an edited template shows at the next
// request. A file changed within the last two seconds before it was read is
// read again on every use until it is older: file times are coarse, and a
// second change in the same tick would otherwise go unseen. A file that
// cannot be read is forgotten.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "r_a_parser.h"

class R_A_TemplateCache {
public:
    // A parser over the file's text; not ok when the file cannot be read.
    R_A_Parser open(const std::string& filename);
    // How many templates are kept.
    size_t size() const { return entries_.size(); }

    // The whole file (binary), with its status when status is given; nullptr
    // when it cannot be opened or read whole.
    static std::shared_ptr<const std::string> readFile(const std::string& filename,
                                                       struct stat* status = nullptr);

private:
    struct Entry {
        std::shared_ptr<const std::string> text;
        struct stat status;
        bool recent = false;  // changed shortly before it was read
    };
    std::unordered_map<std::string, Entry> entries_;
};
