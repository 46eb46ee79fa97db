// R_Number (see r_number.h).
#include "r_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_textutil.h"

int R_Number::getInt() const {
    R_REQUIRE(defined_, "defined");
    double t = std::trunc(value_);
    if (t >= 2147483647.0) return 2147483647;
    if (t <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(t);
}

bool R_Number::isNonZero() const {
    R_REQUIRE(defined_, "defined");
    return value_ != 0.0;
}

namespace {
// Length of the longest leading decimal floating-point number of s (sign,
// digits, point, digits, exponent); sets hasDigits and negativeExponent.
size_t scanDecimal(std::string_view s, bool& hasDigits, bool& negativeExponent) {
    size_t i = 0;
    hasDigits = false;
    negativeExponent = false;
    if (i < s.size() && s[i] == '-') ++i;
    while (i < s.size() && r_text::isDigit(s[i])) ++i, hasDigits = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && r_text::isDigit(s[i])) ++i, hasDigits = true;
    }
    if (!hasDigits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
        if (j < s.size() && r_text::isDigit(s[j])) {
            while (j < s.size() && r_text::isDigit(s[j])) ++j;
            i = j;
            negativeExponent = negative;
        }
    }
    return i;
}
// The value of a plain decimal (an optional '-', digits with at most one
// '.', nothing else, 15 digits at most), as from_chars reads it: the digits
// and the power of ten are both exact doubles, so their quotient is the
// correctly rounded value. False for any other text.
bool plainDecimal(std::string_view s, double& value) {
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    bool negative = i == 1;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (r_text::isDigit(c)) {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            if (point) ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    value = static_cast<double>(mantissa) / kPowers[decimals];
    if (negative) value = -value;
    return true;
}
}  // namespace

bool R_Number::parse(std::string_view text) {
    setUndefined();
    if (text.empty()) return false;
    char first = text[0];
    if (!r_text::isDigit(first) && first != '-' && first != '.' && first != ',') return first == '?';
    double plain;
    if (plainDecimal(text, plain)) {
        set(plain);
        return true;
    }
    std::string copy(text.substr(0, 64));
    for (char& c : copy)
        if (c == ',') c = '.';
    bool hasDigits, negativeExponent;
    size_t n = scanDecimal(copy, hasDigits, negativeExponent);
    if (!hasDigits) {
        set(0.0);
        return true;
    }
    // from_chars takes no leading '+'; scanDecimal never yields one.
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(copy.data(), copy.data() + n, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (!negativeExponent) return false;
        v = copy[0] == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    (void)ptr;
    set(v);
    return true;
}

bool R_Number::parseText(std::string_view text) {
    // A number as the writer puts it (white space around it at most, no
    // decimal comma) is read where it stands.
    std::string_view inner = text;
    while (!inner.empty() && r_text::isNormSpace(inner.front())) inner.remove_prefix(1);
    while (!inner.empty() && r_text::isNormSpace(inner.back())) inner.remove_suffix(1);
    if (std::none_of(inner.begin(), inner.end(), [](char c) { return r_text::isNormSpace(c) || c == ','; }))
        return parse(inner);
    std::string copy = r_text::normalizedSpace(text);
    for (char& c : copy)
        if (c == ',') c = '.';
    return parse(copy);
}

bool R_Number::parseFormText(std::string_view text) {
    setUndefined();
    while (!text.empty() && r_text::isNormSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && r_text::isNormSpace(text.back())) text.remove_suffix(1);
    if (text == "?") return true;
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    int digits = 0, points = 0;
    for (; i < text.size(); ++i) {
        if (r_text::isDigit(text[i]))
            ++digits;
        else if ((text[i] == '.' || text[i] == ',') && ++points == 1)
            continue;
        else
            return false;
    }
    // Longer texts are no measurement; parse reads at most 64 characters.
    if (digits == 0 || text.size() > 40) return false;
    return parse(text) && isDefined() && std::isfinite(value_);
}

std::string R_Number::format() const {
    if (!defined_) return "?";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value_, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string R_Number::formatExact() const {
    if (!defined_) return "?";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value_, std::chars_format::fixed);
    // Numbers too large or too small for a short fixed form keep an exponent.
    if (r.ec != std::errc() || r.ptr - buf > 32) r = std::to_chars(buf, buf + sizeof buf, value_);
    return std::string(buf, r.ptr);
}

std::string R_Number::formatDigits(int digits) const {
    if (!defined_) return "";
    if (digits < 0) digits = 0;
    if (digits > 4) digits = 4;
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value_, std::chars_format::fixed, digits);
    if (r.ec != std::errc()) return "";
    return std::string(buf, r.ptr);
}

void R_Number::round(double precision) {
    R_REQUIRE(precision > 0.0, "precision > 0.0");
    R_REQUIRE(defined_, "defined");
    value_ = std::floor(value_ / precision + 0.5) * precision;
}

std::string R_Number::formatRounded(double precision) {
    if (!defined_) return "";
    double q = -std::log10(precision);
    int digits = q > 0 ? static_cast<int>(std::ceil(q)) : 0;
    round(precision);
    return formatDigits(digits);
}

void R_Number::read(R_InputStream& in, bool& ok) {
    if (!ok) return;
    setUndefined();
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    int flag = in.readByte();
    if (flag > 0) {
        double v = in.readDouble();
        // A stored value that is not finite is no usable measurement.
        if (in.isOk() && std::isfinite(v)) set(v);
    }
    if (!in.isOk()) {
        ok = false;
        setUndefined();
    }
}

void R_Number::write(R_OutputStream& out) const {
    out.putByte(kTypeCode);
    if (!defined_) {
        out.putByte(0);
        return;
    }
    out.putByte(1);
    out.writeDouble(value_);
}
