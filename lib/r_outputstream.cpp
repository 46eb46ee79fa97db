// Little-endian writers of the binary encoding (see r_outputstream.h).
#include "r_outputstream.h"

#include "r_assert.h"

void R_OutputStream::writeBlock(const void* bytes, size_t n) {
    R_REQUIRE(bytes || n == 0, "buffer");
    if (static_cast<size_t>(end_ - next_) >= n) {
        if (n > 0) std::memcpy(next_, bytes, n);
        next_ += n;
        return;
    }
    putBytes(static_cast<const unsigned char*>(bytes), n);
}
