// R_BinaryObject: one file of a binary object list (update package, clone
// list): its target name, its bytes and their R_CRC16 checksum.
// Invariant: the byte count always equals length; a fresh object has no bytes,
// length 0 and checksum 0. loadFile and read fill it, nothing else changes it.
// Binary form: code 153, name (R_String), length and checksum (R_Integer),
// then length raw bytes when length > 0.
#pragma once

#include <string>
#include <vector>

#include "r_integer.h"
#include "r_string.h"

class R_InputStream;
class R_OutputStream;

class R_BinaryObject {
public:
    static constexpr int kTypeCode = 153;

    // Reads the whole source file and stores it under the target name.
    // Preconditions: a fresh object; a non-empty name. False (and no bytes)
    // when the file cannot be opened or read, is empty, or is too long for a
    // 32-bit length.
    bool loadFile(const std::string& source, const std::string& target_fname);
    // Creates (or truncates) the target file and writes the bytes; true only
    // when every byte was written and the file closed cleanly.
    bool saveToFile(const std::string& target) const;

    // Tagged reader: precondition a fresh object. Clears ok on a wrong code, a
    // truncated object (a length beyond the remaining bytes reads nothing) or
    // a checksum that does not match the bytes.
    void read(R_InputStream& in, bool& ok);
    void write(R_OutputStream& out) const;

    const R_String& getName() const { return name_; }
    int getLength() const { return length_.get(); }
    uint32_t getChecksum() const { return static_cast<uint32_t>(checksum_.get()); }
    const std::vector<unsigned char>& getData() const { return data_; }

private:
    bool hasData() const { return !data_.empty(); }
    void setChecksumOfData();

    std::vector<unsigned char> data_;
    R_Integer length_;
    R_Integer checksum_;
    R_String name_;
};
