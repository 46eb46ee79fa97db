// R_String (see r_string.h).
#include "r_string.h"

#include <cstring>

#include "r_inputstream.h"
#include "r_outputstream.h"
#include "r_czechtext.h"
#include "r_textutil.h"

bool R_String::set(const char* text, bool result) {
    // A null pointer is handled like an empty text: the string is cleared and the caller's result
    // is returned.
    if (!text) {
        text_.clear();
        return result;
    }
    return set(std::string_view(text), result);
}

bool R_String::set(std::string_view text, bool result) {
    text_.assign(text);
    // result lets the caller decide whether an empty text counts as success; a non-empty text
    // always returns true.
    return text_.empty() ? result : true;
}

bool R_String::setTrimmed(std::string_view text, bool result) {
    text_.assign(text);
    // Normalising can empty a text of blanks only: "  " becomes "" and the call returns result.
    r_text::normalizeSpace(text_);
    return text_.empty() ? result : true;
}

void R_String::toUpper() { r_text::toUpper(text_); }
void R_String::toLower() { r_text::toLower(text_); }

char R_String::charAt(int i) const {
    // Any index outside the text, including a negative one, yields 0 instead of failing.
    if (i < 0 || i >= length()) return 0;
    return text_[static_cast<size_t>(i)];
}

void R_String::setCharAt(int i, char c) {
    if (i < 0 || i >= length()) return;
    text_[static_cast<size_t>(i)] = c;
}

bool R_String::containsNoCase(std::string_view needle) const {
    // An empty string contains nothing, not even an empty needle, which findNoCase would otherwise
    // match at 0.
    if (text_.empty()) return false;
    return r_czech::findNoCase(text_, needle) != std::string_view::npos;
}

void R_String::read(R_InputStream& in, bool& ok) {
    if (!ok) return;
    // Cleared before the code check, so every failing path leaves the string empty.
    text_.clear();
    if (!in.expectCode(kTypeCode)) {
        ok = false;
        return;
    }
    unsigned n = in.readUInt16();
    // isOk is checked both before and after readText, so a truncated length or body sets ok to
    // false and clears the text.
    if (!in.isOk() || !in.readText(text_, n) || !in.isOk()) {
        ok = false;
        text_.clear();
    }
}

void R_String::write(R_OutputStream& out) const {
    // A longer text cannot be expressed by the uint16 length, so the stream is marked failed and
    // nothing is written for this value.
    if (text_.size() > kMaxEncodedLength) {
        out.fail();
        return;
    }
    out.putByte(kTypeCode);
    out.writeUInt16(static_cast<unsigned>(text_.size()));
    out.writeBlock(text_);
}
