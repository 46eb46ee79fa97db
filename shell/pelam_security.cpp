// Record-id codec (see pelam_security.h).
#include "pelam_security.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>

#include "r_systemrandom.h"
#include "r_textutil.h"

namespace {
constexpr int kTokenDigits = 16;

uint64_t newRunToken() {
    uint64_t token = 0;
    if (!getSystemRandom(&token, sizeof token)) {
        // No random source: the clock and the process id still differ
        // between runs.
        token = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (static_cast<uint64_t>(::getpid()) << 40);
    }
    return token ? token : 1;
}

// A digit of the token, which the codec writes in lower case only; -1 for
// any other character.
int hexDigit(char c) { return c >= 'A' && c <= 'F' ? -1 : r_text::hexDigitValue(c); }
}  // namespace

Pelam_Security::Pelam_Security() : token_(newRunToken()) {}

bool Pelam_Security::isAllowed(const char*) const { return true; }

int Pelam_Security::idToText(int index, char* buffer) const {
    // "@<index>" and, with a token, "." and its 16 lower-case hexadecimal
    // digits: at most 1 + 11 + 1 + 16 characters and the zero byte.
    static_assert(kIdTextSize >= 30, "room for the longest id text");
    char* p = buffer;
    *p++ = '@';
    p = std::to_chars(p, buffer + kIdTextSize, index).ptr;
    if (token_) {
        *p++ = '.';
        for (int shift = 4 * (kTokenDigits - 1); shift >= 0; shift -= 4)
            *p++ = "0123456789abcdef"[(token_ >> shift) & 0xF];
    }
    *p = 0;
    return static_cast<int>(p - buffer);
}

int Pelam_Security::textToId(const char* text) const {
    if (!text || text[0] != '@') return -1;
    const char* p = text + 1;
    if (!r_text::isDigit(*p)) return -1;
    long long value = 0;
    for (; r_text::isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > 2147483647LL) return -1;
    }
    if (token_ == 0) return *p == 0 ? static_cast<int>(value) : -1;
    if (*p++ != '.') return -1;
    uint64_t token = 0;
    for (int i = 0; i < kTokenDigits; ++i, ++p) {
        int d = hexDigit(*p);
        if (d < 0) return -1;
        token = (token << 4) | static_cast<uint64_t>(d);
    }
    if (*p != 0 || token != token_) return -1;
    return static_cast<int>(value);
}
