// Operations shared by every parameter set (see r_a_parameters.h).
#include "r_a_parameters.h"

#include <cstring>

#include "r_number.h"
#include "r_textutil.h"

// Copies at most size - 1 bytes of textId and a zero byte, so the result is always terminated; a
// null textId gives the empty text and true. With size 4 and "abcdef", n becomes 3, the buffer
// holds "abc" and the result is false.
bool R_A_Parameters::buildLink(const char* textId, char* buffer, size_t size) const {
    if (size == 0) return false;
    size_t n = textId ? std::strlen(textId) : 0;
    bool fits = n < size;
    if (!fits) n = size - 1;
    if (n > 0) std::memcpy(buffer, textId, n);
    buffer[n] = 0;
    return fits;
}

bool R_A_Parameters::isCommand(std::string_view name) const {
    return isDefined(kCmd) && r_text::equalsNoCase(get(kCmd), name);
}

bool R_A_Parameters::isNumber(int type) const {
    if (!isDefined(type)) return false;
    R_Number n;
    return n.parse(get(type)) && n.isDefined();
}

// A value that is not a number gives -1, so a stored "-1" cannot be told apart from an unreadable
// one.
int R_A_Parameters::getInteger(int type) const {
    R_Number n;
    if (!n.parse(get(type)) || !n.isDefined()) return -1;
    return n.getInt();
}

bool R_A_Parameters::isPage(std::string_view name) const { return r_text::equalsNoCase(getPage(), name); }
