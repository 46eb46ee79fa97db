// R_Integer: a signed 32-bit value (0 after construction), also a flag word.
// Binary form: type code 2, int32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class R_InputStream;
class R_OutputStream;

class R_Integer {
public:
    static constexpr int kTypeCode = 2;

    R_Integer() = default;
    R_Integer(int32_t v) : value_(v) {}
    R_Integer(R_InputStream& in, bool& ok) { read(in, ok); }

    int32_t get() const { return value_; }
    void set(int32_t v) { value_ = v; }
    // Takes the leading decimal number of the text (0 when none); always true.
    bool setText(std::string_view text);
    std::string format() const;
    void add(int32_t n) {
        value_ = static_cast<int32_t>(static_cast<uint32_t>(value_) + static_cast<uint32_t>(n));
    }
    void setBits(int32_t mask) { value_ |= mask; }
    bool testBits(int32_t mask) const { return (value_ & mask) != 0; }

    bool operator==(const R_Integer& o) const { return value_ == o.value_; }
    bool operator<=(const R_Integer& o) const { return value_ <= o.value_; }
    bool operator>(const R_Integer& o) const { return value_ > o.value_; }

    void read(R_InputStream& in, bool& ok);
    void write(R_OutputStream& out) const;

private:
    int32_t value_ = 0;
};
