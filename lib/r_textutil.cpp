// Byte-level text helpers (see r_textutil.h).
#include "r_textutil.h"

#include <algorithm>
#include <climits>

namespace r_text {

void toUpper(std::string& s) {
    // Only ASCII letters change; code-page letters above 127 are left as they are.
    for (char& c : s) c = toUpperAscii(c);
}

void toLower(std::string& s) {
    for (char& c : s) c = toLowerAscii(c);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Comparison is byte for byte, so texts of different lengths are never equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toUpperAscii(a[i]) != toUpperAscii(b[i])) return false;
    return true;
}

std::string_view trimmed(std::string_view s, bool (*isBlank)(char)) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

size_t findNoCase(std::string_view hay, std::string_view needle) {
    // An empty needle matches at 0, even in an empty hay.
    if (needle.empty()) return 0;
    if (needle.size() > hay.size()) return std::string_view::npos;
    // Each start position is compared with equalsNoCase: "xAbc" with "ab" returns 1.
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (equalsNoCase(hay.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

void normalizeSpace(std::string& s) {
    // Most texts (numbers, names) hold no white space at all.
    if (std::none_of(s.begin(), s.end(), isNormSpace)) return;
    size_t out = 0;
    bool pendingBlank = false;
    for (char c : s) {
        if (isNormSpace(c)) {
            // A blank is written only between two non-blank bytes. Leading blanks are dropped
            // because out is 0, and trailing ones because no byte follows them: " a \t b " becomes
            // "a b".
            pendingBlank = out > 0;
            continue;
        }
        if (pendingBlank) s[out++] = ' ';
        pendingBlank = false;
        s[out++] = c;
    }
    // Writing in place never overtakes the read position, so out is at most the old size.
    s.resize(out);
}

std::string normalizedSpace(std::string_view s) {
    std::string copy(s);
    normalizeSpace(copy);
    return copy;
}

int parseLeadingInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isScanSpace(s[i])) ++i;
    bool negative = false;
    // At most one sign is taken; a sign with no digits after it gives 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        // Digits past INT_MAX+1 are ignored, so long runs cannot overflow long long: "-2147483648"
        // reaches INT_MAX+1 and negates to INT_MIN.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (s[i] - '0');
    }
    if (negative) value = -value;
    // Out-of-range values are clamped: "99999999999" gives INT_MAX.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace r_text
