// UTF-8 in one place: decoding one character of a UTF-8 text (files that
// declare UTF-8, paths as the file system gives them) and the conversion of
// Windows-1250 texts to UTF-8 for the edges that speak it (the terminal, the
// windowing toolkit).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace r_utf8 {

// Decodes the character that begins at text[pos]: true, its code point in
// codePoint and pos past it; false, pos unchanged, when the bytes there are
// no UTF-8 character (a stray continuation byte, a cut or overlong
// sequence, a surrogate, a code point beyond U+10FFFF) or pos is at the end.
bool next(std::string_view text, size_t& pos, unsigned long& codePoint);

}  // namespace r_utf8

// Bytes the code page leaves undefined map to the control characters of the
// same number.
std::string cp1250ToUtf8(std::string_view text);
