// Byte source over a file (see r_fileinputstream.h).
#include "r_fileinputstream.h"

#include <cstdio>

R_FileInputStream::R_FileInputStream(const std::string& filename) {
    std::FILE* f = filename.empty() ? nullptr : std::fopen(filename.c_str(), "rb");
    if (!f) {
        setEnd();
        return;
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
