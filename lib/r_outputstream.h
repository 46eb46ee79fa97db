// Byte sink of the tagged binary encoding. Every stored object is written
// through this interface. A value that cannot be encoded (a text over 65535
// bytes) marks the stream failed instead of writing something unreadable.
// The fixed-size writers hand their bytes over as one block (putBytes), so a
// sink with a buffer of its own pays one call per value, not per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class R_OutputStream {
public:
    virtual ~R_OutputStream() = default;

    virtual void putByte(unsigned char b) = 0;
    // False once the stream failed or its sink reports an error.
    virtual bool isOk() const { return !failed_; }

    void writeUInt16(unsigned n);
    void writeInt32(int32_t n);
    void writeDouble(double x);
    void writeBlock(const void* bytes, size_t n);
    void writeBlock(std::string_view bytes) { writeBlock(bytes.data(), bytes.size()); }
    // Marks the stream failed: what it holds must not be used.
    void fail() { failed_ = true; }

protected:
    bool failed() const { return failed_; }
    // n bytes in order, as n calls of putByte would write them.
    virtual void putBytes(const unsigned char* bytes, size_t n);

private:
    bool failed_ = false;
};
