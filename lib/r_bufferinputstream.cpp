// Byte source over a memory buffer (see r_bufferinputstream.h).
#include "r_bufferinputstream.h"

#include <algorithm>
#include <cstring>

#include "r_assert.h"

// Only a null buffer with a nonzero size fails the precondition; a null buffer of size 0 is an
// empty stream.
R_BufferInputStream::R_BufferInputStream(const void* buffer, size_t size)
    : data_(static_cast<const unsigned char*>(buffer)), size_(size) {
    R_REQUIRE(buffer || size == 0, "buffer");
}

// Returns 0..255, or -1 and calls setEnd once pos_ reaches size_; pos_ never moves past size_.
int R_BufferInputStream::getByte() {
    if (pos_ >= size_) {
        setEnd();
        return -1;
    }
    return data_[pos_++];
}

size_t R_BufferInputStream::getBytes(unsigned char* buffer, size_t n) {
    // Copies up to what is left and calls setEnd on a short count: with 3 bytes left, n = 5 copies
    // 3.
    size_t got = std::min(n, size_ - pos_);
    if (got > 0) std::memcpy(buffer, data_ + pos_, got);
    pos_ += got;
    if (got < n) setEnd();
    return got;
}
