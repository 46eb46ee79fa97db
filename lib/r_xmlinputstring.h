// R_XMLInputString: XML characters from a text in memory, up to its end or its
// first NUL. The text belongs to the caller and must outlive the input.
// Texts have no line numbers: getLine is always 0.
#pragma once

#include <string_view>

#include "r_xmlinput.h"

class R_XMLInputString : public R_XMLInput {
public:
    explicit R_XMLInputString(std::string_view text) : text_(text) {}

    bool canRead() const override { return pos_ < text_.size() && text_[pos_] != '\0'; }
    // The next character and advance; NUL at the end.
    char getChar() override;
    int getLine() const override { return 0; }

private:
    std::string_view text_;
    size_t pos_ = 0;
};
