// Czech text rules on Windows-1250 bytes, in one place: the case of every
// letter of the code page, the order of names as Czech dictionaries sort them,
// and the nearest Windows-1250 text of a character the code page lacks. The
// proband database's order and search use these, never the C locale.
#pragma once

#include <string>
#include <string_view>

namespace r_czech {

// The lower-case (upper-case) form of a Windows-1250 letter; other bytes as
// they are.
unsigned char toLower(unsigned char c);
unsigned char toUpper(unsigned char c);

// Position of needle in hay with letters compared without case (all letters
// of the code page); 0 for an empty needle, npos when it does not occur.
// Always the same as lowerCase(hay).find(lowerCase(needle)), which lets a
// search keep its texts lower-cased once instead of folding them per search.
size_t findNoCase(std::string_view hay, std::string_view needle);
// The text with every letter in its lower-case form (toLower), byte for byte.
std::string lowerCase(std::string_view text);

// Below, equal to or above zero as a sorts before, with or after b by Czech
// rules: "ch" is a letter after "h"; č, ř, š and ž are letters after c, r, s
// and z; other accented letters sort with their base letter and, where the
// texts are otherwise equal, after it. Case is ignored. Characters that are
// no letters sort before the letters, by their byte value.
int compare(std::string_view a, std::string_view b);

// The nearest Windows-1250 text of a Unicode code point: its own byte when
// the code page has it, else the letter without the accents it lacks
// ("ễ" gives "e", "ắ" gives "ă"), a few letters spelled out ("Æ" gives "AE"),
// else "?".
std::string nearestText(unsigned long codePoint);

// The code point of the numeric character reference (&#NNN; or &#xHH;) that
// begins at text[at], with its length in bytes in length; -1 when none
// begins there (also for &#0;, a surrogate or a code point beyond Unicode).
long numericReferenceAt(std::string_view text, size_t at, size_t& length);

// Whether Windows-1250 has a byte for the code point (0 excluded).
bool inCodePage(unsigned long codePoint);

// Replaces every numeric character reference (&#NNN; or &#xHH;), which
// browsers send for characters outside the page's code page, with its
// nearest text. Anything else stays as written.
std::string decodeNumericReferences(std::string_view text);

// The Windows-1250 text of a UTF-8 text (a path as the file system gives
// it): each character its nearestText; a byte that does not begin a valid
// UTF-8 sequence is kept as it is.
std::string fromUtf8(std::string_view utf8);

}  // namespace r_czech
