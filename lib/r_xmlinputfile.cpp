// R_XMLInputFile (see r_xmlinputfile.h).
#include "r_xmlinputfile.h"

#include <cstdio>
#include <cstring>

#include "r_assert.h"

namespace {
// Drops, in place, every CR that stands directly before an LF.
void dropCrBeforeLf(std::string& data) {
    size_t cr = data.find('\r');
    if (cr == std::string::npos) return;
    size_t out = cr;
    for (size_t in = cr; in < data.size(); ++in)
        if (!(data[in] == '\r' && in + 1 < data.size() && data[in + 1] == '\n')) data[out++] = data[in];
    data.resize(out);
}
}  // namespace

R_XMLInputFile::R_XMLInputFile(const std::string& filename) {
    if (filename.empty()) return;
    std::FILE* f = std::fopen(filename.c_str(), "rb");
    if (!f) return;
    // One read of the whole file when its size is known.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0) data_.reserve(static_cast<size_t>(size));
        std::rewind(f);
    }
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data_.append(chunk, n);
    bool error = std::ferror(f) != 0;
    std::fclose(f);
    if (error) {
        data_.clear();
        return;
    }
    dropCrBeforeLf(data_);
    open_ = true;
}

char R_XMLInputFile::getChar() {
    R_REQUIRE(canRead(), "canRead()");
    char c = data_[pos_++];
    if (c == '\n') ++line_;
    return c;
}
