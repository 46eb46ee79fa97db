// Byte sink into memory: either a caller-owned buffer of fixed capacity, or
// (default constructor) a buffer of its own that grows as needed.
// Invariant: the position counts every byte offered, stored or not, so an
// undersized buffer reports afterwards the length that would have been needed.
#pragma once

#include <string>

#include "r_outputstream.h"

class R_BufferOutputStream : public R_OutputStream {
public:
    R_BufferOutputStream();
    R_BufferOutputStream(void* buffer, size_t maxsize);

    // True while the position is not above the capacity and nothing failed.
    bool isOk() const override;
    size_t getLength() const { return pos_; }
    // The bytes written (growing mode only).
    const std::string& data() const { return own_; }

protected:
    void putBytes(const unsigned char* bytes, size_t n) override;

private:
    unsigned char* buffer_ = nullptr;
    size_t maxsize_ = 0;
    bool growing_ = false;
    size_t pos_ = 0;
    std::string own_;
};
