// Character references of the XML forms, in one place: the writer's escaping
// and the reader's decoding. Texts are Windows-1250 bytes; a numeric reference
// is a Unicode code point and decodes to its Windows-1250 byte.
#pragma once

#include <string>
#include <string_view>

namespace r_xml {

// The reference that the writer puts for c, or nullptr when c stays as it is:
// '&', '<' and '>' always; '"' only inside attribute values.
const char* escapeFor(char c, bool inAttribute);

// The Windows-1250 byte of a Unicode code point; 0 when the code page has none
// (and for code point 0).
unsigned char unicodeToCP1250(unsigned long codePoint);

// The Unicode code point of a Windows-1250 byte; 0 for the bytes that the code
// page leaves unassigned (0x81, 0x83, 0x88, 0x90, 0x98) and for byte 0.
unsigned long cp1250ToUnicode(unsigned char b);

// The code point of a numeric reference's body (the text between "&#" and
// ';': decimal digits, or 'x' and hexadecimal digits); -1 when it is
// malformed, 0, a surrogate or beyond Unicode.
long referencedCodePoint(std::string_view body);

// Decodes the five predefined entities (&amp; &lt; &gt; &quot; &apos;) and
// numeric references (&#NNN; and &#xHH;). A code point that Windows-1250
// cannot show becomes '?', and the first such one goes to lacking when it is
// given (0 there: none). Anything else that starts with '&' (an unknown name,
// a missing ';', &#0;, a code point beyond Unicode) stays as written.
std::string decodeEntities(std::string_view text, unsigned long* lacking = nullptr);

// The message for a character that has no Windows-1250 form, which no file
// reader shows in place of the character.
std::string noFormMessage(unsigned long codePoint);

}  // namespace r_xml
