// Byte sink of the tagged binary encoding. Every stored object is written
// through this interface. A value that cannot be encoded (a text over 65535
// bytes) marks the stream failed instead of writing something unreadable.
// A sink with a buffer of its own lends the free part of it to this class as
// a window (setWindow): a value's bytes that fit there are stored inline,
// without a virtual call; everything else goes to the sink's putBytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class R_OutputStream {
public:
    virtual ~R_OutputStream() = default;

    void putByte(unsigned char b) {
        if (next_ != end_) {
            *next_++ = b;
            return;
        }
        putBytes(&b, 1);
    }
    // False once the stream failed or its sink reports an error.
    virtual bool isOk() const { return !failed_; }

    void writeUInt16(unsigned n) {
        const unsigned char b[2] = {static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>((n >> 8) & 0xFF)};
        put<2>(b);
    }
    void writeInt32(int32_t n) {
        uint32_t u = static_cast<uint32_t>(n);
        unsigned char b[4];
        for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
        put<4>(b);
    }
    void writeDouble(double x) {
        unsigned char b[8];
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(b, &x, sizeof b);  // already in the stored byte order
        } else {
            uint64_t u;
            std::memcpy(&u, &x, sizeof u);
            for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
        }
        put<8>(b);
    }
    void writeBlock(const void* bytes, size_t n);
    void writeBlock(std::string_view bytes) { writeBlock(bytes.data(), bytes.size()); }
    // Marks the stream failed: what it holds must not be used.
    void fail() { failed_ = true; }

protected:
    bool failed() const { return failed_; }
    // n bytes in order, for what does not fit the window.
    virtual void putBytes(const unsigned char* bytes, size_t n) = 0;
    // The free space [next, end) of the sink's buffer that this class may
    // fill; the sink reads back how far it got with windowNext().
    void setWindow(unsigned char* next, unsigned char* end) {
        next_ = next;
        end_ = end;
    }
    unsigned char* windowNext() const { return next_; }

private:
    template <size_t N>
    void put(const unsigned char* bytes) {
        if (static_cast<size_t>(end_ - next_) >= N) {
            std::memcpy(next_, bytes, N);
            next_ += N;
            return;
        }
        putBytes(bytes, N);
    }

    bool failed_ = false;
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
};
