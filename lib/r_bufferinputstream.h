// Byte source over a caller-owned memory buffer.
#pragma once

#include "r_inputstream.h"

class R_BufferInputStream : public R_InputStream {
public:
    // buffer must outlive the stream (precondition "buffer" unless size is 0).
    R_BufferInputStream(const void* buffer, size_t size);
    int getByte() override;
    long long remaining() const override { return static_cast<long long>(size_ - pos_); }
    size_t position() const { return pos_; }

protected:
    size_t getBytes(unsigned char* buffer, size_t n) override;

private:
    const unsigned char* data_;
    size_t size_;
    size_t pos_ = 0;
};
