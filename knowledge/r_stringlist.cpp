// R_StringList (see r_stringlist.h): splits a copied text at white space.
#include "r_stringlist.h"

#include "r_assert.h"
#include "r_textutil.h"

R_StringList::R_StringList(const char* text) {
    R_REQUIRE(text, "text");
    text_ = text;
    split();
}

R_StringList::R_StringList(std::string_view text) : text_(text) { split(); }

void R_StringList::split() {
    bool inWord = false;
    for (size_t i = 0; i < text_.size(); ++i) {
        // A NUL byte ends the text as a terminator would.
        bool separator = text_[i] == '\0' || r_text::isNormSpace(text_[i]);
        if (separator) {
            text_[i] = '\0';
            if (inWord) ends_.push_back(i);
            inWord = false;
        } else if (!inWord) {
            starts_.push_back(i);
            inWord = true;
        }
    }
    if (inWord) ends_.push_back(text_.size());
}

std::string_view R_StringList::get(int index) const {
    R_REQUIRE(index >= 0 && index < getCount(), "index >= 0 && index < actual_substrings");
    size_t i = static_cast<size_t>(index);
    return std::string_view(text_).substr(starts_[i], ends_[i] - starts_[i]);
}
