// R_Number (see r_number.h).
#include "r_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "r_assert.h"
#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_textutil.h"

double R_Number::get() const {
    R_REQUIRE(defined_, "defined");
    return value_;
}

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
}  // namespace

bool R_Number::parse(std::string_view text) {
    setUndefined();
    if (text.empty()) return false;
    char first = text[0];
    if (!r_text::isDigit(first) && first != '-' && first != '.' && first != ',') return first == '?';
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
    // A number as the writer puts it (no white space, no decimal comma) is
    // read as it stands.
    if (std::none_of(text.begin(), text.end(), [](char c) { return r_text::isNormSpace(c) || c == ','; }))
        return parse(text);
    std::string copy = r_text::normalizedSpace(text);
    for (char& c : copy)
        if (c == ',') c = '.';
    return parse(copy);
}

std::string R_Number::format() const {
    if (!defined_) return "?";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value_, std::chars_format::general, 6);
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
