// Byte source over a file read in binary mode. The whole file is read at
// construction, so the remaining length is always known and a damaged length
// field cannot drive an allocation larger than the file.
#pragma once

#include <string>

#include "r_inputstream.h"

class R_FileInputStream : public R_InputStream {
public:
    // A file that cannot be opened or read gives a stream whose end flag is set.
    explicit R_FileInputStream(const std::string& filename);
    int getByte() override;
    long long remaining() const override { return static_cast<long long>(data_.size() - pos_); }
    // True when the file was opened and read completely.
    bool isOpen() const { return open_; }

protected:
    size_t getBytes(unsigned char* buffer, size_t n) override;

private:
    std::string data_;
    size_t pos_ = 0;
    bool open_ = false;
};
