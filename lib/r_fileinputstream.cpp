// Byte source over a file (see r_fileinputstream.h).
#include "r_fileinputstream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

R_FileInputStream::R_FileInputStream(const std::string& filename) {
    std::FILE* f = filename.empty() ? nullptr : std::fopen(filename.c_str(), "rb");
    if (!f) {
        setEnd();
        return;
    }
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0) data_.reserve(static_cast<size_t>(size));
        std::rewind(f);
    }
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data_.insert(data_.end(), chunk, chunk + n);
    bool error = std::ferror(f) != 0;
    std::fclose(f);
    if (error) {
        data_.clear();
        setEnd();
        return;
    }
    open_ = true;
}

int R_FileInputStream::getByte() {
    if (pos_ >= data_.size()) {
        setEnd();
        return -1;
    }
    return data_[pos_++];
}

size_t R_FileInputStream::getBytes(unsigned char* buffer, size_t n) {
    size_t got = std::min(n, data_.size() - pos_);
    if (got > 0) std::memcpy(buffer, data_.data() + pos_, got);
    pos_ += got;
    if (got < n) setEnd();
    return got;
}
