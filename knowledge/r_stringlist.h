// R_StringList: a text split into its words. Every character with code 1 to 32
// separates words; runs of separators produce no empty words. Used to split the
// method part of a variable reference and the value lists of reference lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class R_StringList {
public:
    // Splits text (precondition "text" for the pointer form).
    explicit R_StringList(const char* text);
    explicit R_StringList(std::string_view text);

    int getCount() const { return static_cast<int>(starts_.size()); }
    // Word i without its separators; precondition "index >= 0 && index < actual_substrings".
    std::string_view get(int index) const;

private:
    void split();

    std::string text_;            // the copy; separators replaced by terminators
    std::vector<size_t> starts_;  // offset of each word in text_
    std::vector<size_t> ends_;    // offset just past each word
};
