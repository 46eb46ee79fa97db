// Byte source over a file (see r_fileinputstream.h).
#include "r_fileinputstream.h"

#include <algorithm>
#include <cstring>

#include "r_pathutil.h"

R_FileInputStream::R_FileInputStream(const std::string& filename) {
    open_ = readWholeFile(filename, data_);
    // A failed read sets the end flag at once, so the base-class readers give nothing from the
    // start.
    if (!open_) setEnd();
}

int R_FileInputStream::getByte() {
    if (pos_ >= data_.size()) {
        setEnd();
        return -1;
    }
    return static_cast<unsigned char>(data_[pos_++]);
}

size_t R_FileInputStream::getBytes(unsigned char* buffer, size_t n) {
    // pos_ never passes data_.size(), so the subtraction cannot wrap; asking for 10 bytes with 4
    // left copies 4 and sets the end flag.
    size_t got = std::min(n, data_.size() - pos_);
    if (got > 0) std::memcpy(buffer, data_.data() + pos_, got);
    pos_ += got;
    if (got < n) setEnd();
    return got;
}
