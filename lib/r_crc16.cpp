// R_CRC16 (see r_crc16.h).
#include "r_crc16.h"

void R_CRC16::add(unsigned char b) {
    uint32_t v = b;
    for (int i = 0; i < 8; ++i) {
        acc_ <<= 1;
        v <<= 1;
        // After i+1 shifts, bit 0x400 holds byte bit 9-i, so the first two steps add zeros.
        if (v & 0x400) acc_ += 1;
        if (acc_ & 0x8000) acc_ ^= 0x1021;
    }
}
