// R_XMLStack (see r_xmlstack.h).
#include "r_xmlstack.h"

#include "r_assert.h"

void R_XMLStack::push(std::string_view item) {
    // Skipping empty names keeps joined_ free of empty segments and keeps items_ and joined_ in
    // step.
    if (item.empty()) return;
    if (!items_.empty()) joined_ += ':';
    joined_.append(item);
    items_.emplace_back(item);
}

void R_XMLStack::pop() {
    if (items_.empty()) return;
    // cut is the length of joined_ without the top name; the ':' before it goes too, e.g. "a:b"
    // with top "b" gives cut 2 and "a", while a single "a" gives cut 0 and "".
    size_t cut = joined_.size() - items_.back().size();
    joined_.resize(cut > 0 ? cut - 1 : 0);
    items_.pop_back();
}

const std::string& R_XMLStack::top() const {
    // A static empty string lets a reference be returned when no item exists.
    static const std::string empty;
    return items_.empty() ? empty : items_.back();
}

const std::string& R_XMLStack::at(int level) const {
    R_REQUIRE(level >= 0 && level < getCount(), "level >= 0 && level < count");
    return items_[static_cast<size_t>(level)];
}

int R_XMLStack::find(std::string_view item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return static_cast<int>(i);
    return -1;
}

std::string R_XMLStack::path(char separator, char prefix) const {
    std::string out;
    if (items_.empty()) return out;
    // With prefix '<' and names "a","b" this gives "<a:b", the form findCode(char, path) matches.
    if (prefix) out += prefix;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += separator;
        out += items_[i];
    }
    return out;
}
