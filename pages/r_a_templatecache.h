// R_A_TemplateCache: the page templates read so far, by file name, each
// parsed once (R_A_Template), so that a request neither reads its template
// from disk nor parses it again. Each use compares the file's identity, size
// and times with those it had when it was read and reads it again when any
// differ, so an edited template shows at the next request. A file changed
// within the last two seconds before it was read, or while it was read, is
// read again on every use until it is older: file times are coarse, and a
// second change in the same tick would otherwise go unseen. A file that
// cannot be read (also one that is not a regular file) is forgotten.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "r_a_filesystem.h"
#include "r_a_template.h"

class R_A_TemplateCache {
public:
    // Templates are parsed with resolver (null: no command is known) and
    // bodies up to deepest levels (R_A_Template).
    explicit R_A_TemplateCache(R_A_Template::Resolver resolver = nullptr, int deepest = 16)
        : resolver_(resolver), deepest_(deepest) {}

    // The file's template; null when the file cannot be read.
    std::shared_ptr<const R_A_Template> open(const std::string& filename);
    // How many templates are kept.
    size_t size() const { return entries_.size(); }

    // The whole file (binary) when it is a regular file, with its stamp
    // when stamp is given (an unknown one when the file changed while it was
    // read); nullptr when it cannot be read whole.
    static std::shared_ptr<const std::string> readFile(const std::string& filename,
                                                       R_A_FileSystem::Stamp* stamp = nullptr);

private:
    struct Entry {
        std::shared_ptr<const R_A_Template> parsed;
        R_A_FileSystem::Stamp stamp;
        bool recent = false;  // changed shortly before or while it was read
    };
    R_A_Template::Resolver resolver_;
    int deepest_;
    std::unordered_map<std::string, Entry> entries_;
};
