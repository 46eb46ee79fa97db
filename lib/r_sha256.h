// R_Sha256: the SHA-256 digest (FIPS 180-4) of a stream of bytes. Pictures
// of the pages are named by it: equal inputs give equal names, and any other
// input another name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class R_Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;

    void add(const void* bytes, size_t n);
    void add(std::string_view text) { add(text.data(), text.size()); }
    // A value's bytes in a fixed (little-endian) order.
    void addUInt64(uint64_t v);
    void addInt(int v) { addUInt64(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void addDouble(double v);
    // A text preceded by its length, so that no two lists of texts run together alike.
    void addText(std::string_view text) {
        addUInt64(text.size());
        add(text);
    }
    // The digest of everything added; the object starts afresh.
    Digest finish();

    // The first bytes of a digest as lower-case hexadecimal digits.
    static std::string hex(const Digest& digest, size_t bytes = 32);
    // The digest's 32 bytes as they stand, e.g. as a key.
    static std::string bytes(const Digest& digest) {
        return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
    }

private:
    void block(const unsigned char* p);

    uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char buffer_[64] = {};
    size_t fill_ = 0;
    uint64_t length_ = 0;  // bytes added
};
