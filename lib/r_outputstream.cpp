// Little-endian writers of the binary encoding (see r_outputstream.h).
#include "r_outputstream.h"

#include <bit>
#include <cstring>

#include "r_assert.h"

void R_OutputStream::putBytes(const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) putByte(bytes[i]);
}

void R_OutputStream::writeUInt16(unsigned n) {
    const unsigned char b[2] = {static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>((n >> 8) & 0xFF)};
    putBytes(b, 2);
}

void R_OutputStream::writeInt32(int32_t n) {
    uint32_t u = static_cast<uint32_t>(n);
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
    putBytes(b, 4);
}

void R_OutputStream::writeDouble(double x) {
    unsigned char b[8];
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(b, &x, sizeof b);  // already in the stored byte order
    } else {
        uint64_t u;
        std::memcpy(&u, &x, sizeof u);
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
    }
    putBytes(b, 8);
}

void R_OutputStream::writeBlock(const void* bytes, size_t n) {
    R_REQUIRE(bytes || n == 0, "buffer");
    putBytes(static_cast<const unsigned char*>(bytes), n);
}
