// R_XMLInputFile (see r_xmlinputfile.h).
#include "r_xmlinputfile.h"

#include <cstdio>

#include "r_assert.h"

R_XMLInputFile::R_XMLInputFile(const std::string& filename) {
    if (filename.empty()) return;
    std::FILE* f = std::fopen(filename.c_str(), "rb");
    if (!f) return;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data_.append(chunk, n);
    bool error = std::ferror(f) != 0;
    std::fclose(f);
    if (error) {
        data_.clear();
        return;
    }
    open_ = true;
}

char R_XMLInputFile::getChar() {
    R_REQUIRE(canRead(), "canRead()");
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
    char c = data_[pos_++];
    if (c == '\n') ++line_;
    return c;
}
