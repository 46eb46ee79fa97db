// Little-endian readers of the binary encoding (see r_inputstream.h).
#include "r_inputstream.h"

#include <cstring>

int R_InputStream::readByte() {
    // Once the end flag is set, no byte is taken from the source again, which keeps the flag set
    // for good.
    if (end_) return -1;
    int b = getByte();
    if (b < 0) end_ = true;
    return b;
}

unsigned R_InputStream::readUInt16() {
    // Both bytes are asked for even when the first is missing, and the second then returns -1
    // without touching the source; bytes 0x34, 0x12 give 0x1234.
    int lo = readByte();
    int hi = readByte();
    if (lo < 0 || hi < 0) {
        end_ = true;
        return 0;
    }
    return static_cast<unsigned>(lo) | (static_cast<unsigned>(hi) << 8);
}

int32_t R_InputStream::readInt32() {
    unsigned char b[4];
    readBlock(b, 4);
    if (end_) return 0;
    // Assembled in unsigned arithmetic so a top byte of 0x80 or more is never shifted into a sign
    // bit; the cast back gives the two's-complement value.
    uint32_t u = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return static_cast<int32_t>(u);
}

double R_InputStream::readDouble() {
    unsigned char b[8];
    readBlock(b, 8);
    if (end_) return 0.0;
    uint64_t u = 0;
    // The bit pattern is built from the last byte down, so b[0] ends as the lowest byte; memcpy
    // then reads the pattern as a double.
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

size_t R_InputStream::getBytes(unsigned char* buffer, size_t n) {
    // One getByte call per byte for sources that cannot copy from memory, stopping at the first
    // missing byte.
    for (size_t i = 0; i < n; ++i) {
        int b = getByte();
        if (b < 0) return i;
        buffer[i] = static_cast<unsigned char>(b);
    }
    return n;
}

void R_InputStream::readBlock(unsigned char* buffer, size_t n) {
    size_t got = end_ ? 0 : getBytes(buffer, n);
    if (got < n) {
        end_ = true;
        // The missing tail is zeroed so the fixed-size decoders always see defined bytes.
        std::memset(buffer + got, 0, n - got);
    }
}

bool R_InputStream::cannotHold(long long n) const {
    long long left = remaining();
    // A source of unknown length (-1) is never reported as too short.
    return left >= 0 && n > left;
}

bool R_InputStream::readText(std::string& text, size_t n) {
    if (end_ || cannotHold(static_cast<long long>(n))) {
        end_ = true;
        return false;
    }
    size_t had = text.size();
    text.resize(had + n);
    size_t got = getBytes(reinterpret_cast<unsigned char*>(text.data() + had), n);
    // On a source of unknown length the resize still happens; a short read trims text back to its
    // old size plus what arrived.
    text.resize(had + got);
    if (got < n) end_ = true;
    return got == n;
}

bool R_InputStream::expectCode(int code) {
    if (end_) return false;
    return readByte() == code;
}
