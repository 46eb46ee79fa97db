// R_BinaryObject (see r_binaryobject.h).
#include "r_binaryobject.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "r_assert.h"
#include "r_crc16.h"
#include "r_fileinputstream.h"
#include "r_fileoutputstream.h"
#include "r_inputstream.h"
#include "r_outputstream.h"

// The CRC16 value, 0 to 65535, is stored as a non-negative int32, which read compares back as
// uint32.
void R_BinaryObject::setChecksumOfData() {
    R_CRC16 crc;
    crc.add(data_.data(), data_.size());
    checksum_.set(static_cast<int32_t>(crc.get()));
}

bool R_BinaryObject::loadFile(const std::string& source, const std::string& target_fname) {
    // The name is set before the source is opened, so a failed load still leaves the target name
    // on the object, though with no bytes and length 0.
    R_REQUIRE(!hasData() && length_.get() == 0, "!data && length.get() == 0");
    R_REQUIRE(!target_fname.empty(), "target_fname && strlen((char*)target_fname) > 0");
    name_.set(target_fname);
    R_FileInputStream in(source);
    long long size = in.remaining();
    // Empty files are refused, so an object with bytes always has length at least 1, and the size
    // must fit the 32-bit length field.
    if (!in.isOpen() || size <= 0 || size > INT32_MAX) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.readBlock(bytes.data(), bytes.size());
    // The bytes stay in a local vector until the read succeeded, so a failure leaves data_ empty
    // and length 0.
    if (!in.isOk()) return false;
    data_ = std::move(bytes);
    length_.set(static_cast<int32_t>(size));
    setChecksumOfData();
    return true;
}

bool R_BinaryObject::saveToFile(const std::string& target) const {
    if (target.empty()) return false;
    R_FileOutputStream out(target);
    out.writeBlock(data_.data(), data_.size());
    return out.commit();
}

void R_BinaryObject::read(R_InputStream& in, bool& ok) {
    R_REQUIRE(!hasData(), "!data");
    // An earlier failure makes this a no-op, so a chain of reads sharing ok stops at the first
    // error.
    if (!ok) return;
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    name_.read(in, ok);
    length_.read(in, ok);
    checksum_.read(in, ok);
    // A length below 1 is an empty object; a failed header leaves one too.
    if (!ok || length_.get() < 1) {
        length_.set(0);
        return;
    }
    // The length comes from the file: never allocate more than is left.
    if (in.cannotHold(length_.get())) {
        in.fail();
        ok = false;
        length_.set(0);
        return;
    }
    // A source that cannot tell its size grows the buffer only as bytes arrive.
    const int32_t length = length_.get();
    std::vector<unsigned char> bytes;
    // With a known size the full length is reserved; with an unknown size (remaining negative) at
    // most 65536 bytes are, e.g. a length of 1000000 reserves 65536 and the vector grows only as
    // bytes really arrive.
    bytes.reserve(static_cast<size_t>(in.remaining() >= 0 ? length : std::min(length, 65536)));
    for (int32_t i = 0; i < length; ++i) {
        int b = in.readByte();
        // A short source leaves data_ empty and length 0, keeping the byte count equal to length.
        if (b < 0) {
            ok = false;
            length_.set(0);
            return;
        }
        bytes.push_back(static_cast<unsigned char>(b));
    }
    data_ = std::move(bytes);
    R_CRC16 crc;
    crc.add(data_.data(), data_.size());
    // On a checksum mismatch the bytes and length are kept; only ok tells the caller to discard
    // the object.
    if (crc.get() != static_cast<uint32_t>(checksum_.get())) ok = false;
}

void R_BinaryObject::write(R_OutputStream& out) const {
    R_REQUIRE(length_.get() <= 0 || hasData(), "data");
    out.putByte(kTypeCode);
    name_.write(out);
    length_.write(out);
    checksum_.write(out);
    // Length 0 writes only the header, matching read, which takes no bytes for a length below 1.
    if (length_.get() > 0) out.writeBlock(data_.data(), data_.size());
}
