// Record-id codec (see pelam_security.h).
#include "pelam_security.h"

#include <charconv>

#include "r_textutil.h"

bool Pelam_Security::isAllowed(const char*) const { return true; }

int Pelam_Security::idToText(int index, char* buffer) const {
    buffer[0] = '@';
    auto [end, ec] = std::to_chars(buffer + 1, buffer + kIdTextSize - 1, index);
    (void)ec;  // the buffer holds every 32-bit integer
    *end = 0;
    return static_cast<int>(end - buffer);
}

int Pelam_Security::textToId(const char* text) const {
    if (!text || text[0] != '@') return -1;
    const char* p = text + 1;
    while (r_text::isScanSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!r_text::isDigit(*p)) return -1;
    long long value = 0;
    for (; r_text::isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > 2147483647LL) return -1;
    }
    if (negative && value != 0) return -1;
    return static_cast<int>(value);
}
