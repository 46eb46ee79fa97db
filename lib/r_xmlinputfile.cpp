// R_XMLInputFile (see r_xmlinputfile.h).
#include "r_xmlinputfile.h"

#include <cstdio>
#include <cstring>

#include "r_assert.h"

namespace {
// Drops, in place, every CR that stands directly before an LF, moving the
// stretches between them with memmove.
void dropCrBeforeLf(std::string& data) {
    char* begin = data.data();
    char* end = begin + data.size();
    char* out = nullptr;  // where the next kept stretch goes, once a CR was dropped
    char* from = begin;
    for (char* cr; (cr = static_cast<char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)))) != nullptr;) {
        if (cr + 1 == end || cr[1] != '\n') {
            // A CR not before an LF stays: it belongs to the stretch.
            if (out) {
                std::memmove(out, from, static_cast<size_t>(cr + 1 - from));
                out += cr + 1 - from;
                from = cr + 1;
            } else {
                from = cr + 1;
            }
            continue;
        }
        if (out) {
            std::memmove(out, from, static_cast<size_t>(cr - from));
            out += cr - from;
        } else {
            out = cr;
        }
        from = cr + 1;
    }
    if (!out) return;
    std::memmove(out, from, static_cast<size_t>(end - from));
    out += end - from;
    data.resize(static_cast<size_t>(out - begin));
}
}  // namespace

R_XMLInputFile::R_XMLInputFile(const std::string& filename) {
    if (filename.empty()) return;
    std::FILE* f = std::fopen(filename.c_str(), "rb");
    if (!f) return;
    // One read of the whole file where its size is known; then in chunks
    // until the end, should the file have grown meanwhile.
    size_t n = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        std::rewind(f);
        if (size > 0) {
            data_.resize(static_cast<size_t>(size));
            n = std::fread(data_.data(), 1, data_.size(), f);
            data_.resize(n);
        }
    }
    char chunk[65536];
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

std::string R_XMLInputFile::takeRest() {
    std::string rest = pos_ == 0 ? std::move(data_) : data_.substr(pos_);
    data_.clear();
    pos_ = 0;
    return rest;
}

char R_XMLInputFile::getChar() {
    R_REQUIRE(canRead(), "canRead()");
    char c = data_[pos_++];
    if (c == '\n') ++line_;
    return c;
}
