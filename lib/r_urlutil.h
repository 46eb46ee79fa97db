// Helpers for URLs: one digit of a number written in base 36 (used for
// upper-case hexadecimal escapes), strict percent-decoding and the "file:"
// URL of a local path.
#pragma once

#include <string>
#include <string_view>

// 0..9 give '0'..'9', 10..35 give 'A'..'Z', anything else '-'.
char HexDigit(int value);
// Appends '%' and the byte's two upper-case hexadecimal digits.
void appendPercentEscape(std::string& out, char c);
// Percent-decoding: each '%' and two hexadecimal digits (either case) become
// that byte, every other byte stays. False, with out unspecified, when a '%'
// is not followed by two hexadecimal digits.
bool percentDecode(std::string_view in, std::string& out);
// "file://" and the path: a '\' becomes '/', letters, digits and
// "-_()[]{}.:" and '/' are kept, every other byte becomes '%' and two
// upper-case hexadecimal digits. A path that does not begin with a separator
// (a drive letter) gets a '/' before it, so both "C:\a" and "/home/a" give
// three slashes after "file:".
std::string PathToFileUrl(std::string_view path);
