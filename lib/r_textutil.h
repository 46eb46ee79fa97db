// Byte-level text helpers shared by every subsystem. Texts are Windows-1250
// bytes; these helpers never consult the C locale and touch ASCII letters only.
#pragma once

#include <string>
#include <string_view>

namespace r_text {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The white space that a leading-number scan skips (as strtol does in "C").
inline bool isScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Characters with codes 1 to 32 count as white space for normalisation.
inline bool isNormSpace(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

inline char toUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

void toUpper(std::string& s);
void toLower(std::string& s);
bool equalsNoCase(std::string_view a, std::string_view b);
// Position of needle in hay, ASCII letters compared without case; npos if none.
size_t findNoCase(std::string_view hay, std::string_view needle);

// Blank or tab: the white space of a header field or a command line.
inline bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// s without the bytes at either end for which isBlank holds.
std::string_view trimmed(std::string_view s, bool (*isBlank)(char));

// Every run of characters with codes 1 to 32 becomes one blank; blanks at
// both ends are removed.
void normalizeSpace(std::string& s);
std::string normalizedSpace(std::string_view s);

// Leading decimal integer after optional scan space and sign; 0 when there is
// none; clamped to the 32-bit range.
int parseLeadingInt(std::string_view s);

}  // namespace r_text
