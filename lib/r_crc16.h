// R_CRC16: the checksum accumulator of binary object lists (update packages,
// the clone list) and the seed of the request counter. Its odd bit feed is
// part of the stored format and must not be "corrected": each byte feeds only
// its bits 7..2 (after two zero bits), and the accumulator is never masked.
#pragma once

#include <cstddef>
#include <cstdint>

class R_CRC16 {
public:
    void reset() { acc_ = 0; }
    void add(unsigned char b);
    void add(const unsigned char* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) add(bytes[i]);
    }
    // The whole 32-bit accumulator, as stored in packages.
    uint32_t get() const { return acc_; }

private:
    uint32_t acc_ = 0;
};
