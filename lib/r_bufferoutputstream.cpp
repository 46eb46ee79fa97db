// Byte sink into memory (see r_bufferoutputstream.h).
#include "r_bufferoutputstream.h"

#include <cstring>

#include "r_assert.h"

R_BufferOutputStream::R_BufferOutputStream() : growing_(true) {}

R_BufferOutputStream::R_BufferOutputStream(void* buffer, size_t maxsize)
    : buffer_(static_cast<unsigned char*>(buffer)), maxsize_(maxsize) {
    R_REQUIRE(buffer || maxsize == 0, "buffer");
}

// pos_ equal to maxsize_ means the buffer is exactly full and still ok; only a position above it
// means bytes were dropped.
bool R_BufferOutputStream::isOk() const { return !failed() && (growing_ || pos_ <= maxsize_); }

void R_BufferOutputStream::putBytes(const unsigned char* bytes, size_t n) {
    if (growing_) {
        own_.append(reinterpret_cast<const char*>(bytes), n);
    } else if (pos_ < maxsize_) {
        size_t room = maxsize_ - pos_;
        // Only the part that fits is copied, yet pos_ advances by all n: capacity 10, pos_ 8 and n
        // = 5 copy 2 bytes and leave pos_ at 13.
        std::memcpy(buffer_ + pos_, bytes, n < room ? n : room);
    }
    pos_ += n;
}
