// Little-endian writers of the binary encoding (see r_outputstream.h).
#include "r_outputstream.h"

#include <cstring>

#include "r_assert.h"

void R_OutputStream::writeUInt16(unsigned n) {
    putByte(static_cast<unsigned char>(n & 0xFF));
    putByte(static_cast<unsigned char>((n >> 8) & 0xFF));
}

void R_OutputStream::writeInt32(int32_t n) {
    uint32_t u = static_cast<uint32_t>(n);
    for (int i = 0; i < 4; ++i) putByte(static_cast<unsigned char>((u >> (8 * i)) & 0xFF));
}

void R_OutputStream::writeDouble(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    for (int i = 0; i < 8; ++i) putByte(static_cast<unsigned char>((u >> (8 * i)) & 0xFF));
}

void R_OutputStream::writeBlock(const void* bytes, size_t n) {
    R_REQUIRE(bytes || n == 0, "buffer");
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i) putByte(p[i]);
}
