// Byte source of the tagged binary encoding. Every stored object is read
// through this interface; a failure is reported once through the end flag and
// the caller's ok flag, never by an exception.
// Invariant: once the end flag is set it stays set (getByte sets it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class R_InputStream {
public:
    virtual ~R_InputStream() = default;

    // Next byte as 0..255, or -1 (and the end flag set) when none is left.
    virtual int getByte() = 0;
    // Bytes still available, or -1 when the source cannot tell.
    virtual long long remaining() const { return -1; }

    bool isOk() const { return !end_; }
    int readByte();
    // Two bytes, low first; 0 and the end flag when either is missing.
    unsigned readUInt16();
    int32_t readInt32();
    double readDouble();
    // n bytes into buffer; each missing byte is stored as 0 and sets the end flag.
    void readBlock(unsigned char* buffer, size_t n);
    // n bytes appended to text; fails (end flag, nothing appended) when fewer
    // than n bytes remain, so a damaged length never drives a huge allocation.
    bool readText(std::string& text, size_t n);
    // False when the end flag is set; otherwise consumes one byte and returns
    // whether it equals code.
    bool expectCode(int code);
    // Sets the end flag: the rest of the load reads nothing.
    void fail() { end_ = true; }
    // True when the source can tell that fewer than n bytes remain.
    bool cannotHold(long long n) const;

protected:
    // Up to n next bytes into buffer; how many there were. Fewer than n only
    // at the end (then the end flag is set). A source that holds its bytes in
    // memory copies them at once instead of one getByte call each.
    virtual size_t getBytes(unsigned char* buffer, size_t n);
    void setEnd() { end_ = true; }
    bool atEnd() const { return end_; }

private:
    bool end_ = false;
};
