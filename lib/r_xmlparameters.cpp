// R_XMLParameters (see r_xmlparameters.h).
#include "r_xmlparameters.h"

namespace {
// Tag names and attribute names follow the letter and name-character rules of R_XMLAttributes.
bool isLetter(char c) { return R_XMLAttributes::isLetter(c); }
bool isNameChar(char c) { return R_XMLAttributes::isNameChar(c); }
}  // namespace

int R_XMLParameters::checkTag(std::string_view text) {
    // The reader hands over tags from '<' to '>': no search needed then.
    size_t open = !text.empty() && text.front() == '<' ? 0 : text.find('<');
    // A text that does not end in '>' is cut at its last '>', so anything after it plays no part.
    size_t close = !text.empty() && text.back() == '>' ? text.size() - 1 : text.rfind('>');
    // At least one character must stand between '<' and '>': "<>" gives invalid.
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1)
        return invalid;
    std::string_view t = text.substr(open, close - open + 1);
    // t is at least three characters long here, so t[1] and t[size - 2] both exist.
    char first = t[1];
    if (first == '!' || first == '?') return ignored;
    // "</a>" has four characters and a letter at t[2], giving elementEnd; "</>" falls through and
    // is invalid, because '/' is no letter.
    if (first == '/' && t.size() > 3 && isLetter(t[2])) return elementEnd;
    if (!isLetter(first)) return invalid;
    // The character before '>' decides: "<a/>" gives elementStandalone, "<a x='1'>" gives
    // elementBegin.
    return t[t.size() - 2] == '/' ? elementStandalone : elementBegin;
}

// For "</item>" the scan skips '<' and '/', stops at '>' and returns "item" with end 6; a tag with
// no letter gives an empty name and end at its size.
std::string_view R_XMLParameters::nameOf(std::string_view tag, size_t* end) {
    size_t i = 0;
    while (i < tag.size() && !isLetter(tag[i])) ++i;
    size_t start = i;
    while (i < tag.size() && isNameChar(tag[i])) ++i;
    if (end) *end = i;
    return tag.substr(start, i - start);
}

std::string R_XMLParameters::pushElement(std::string_view tag) {
    size_t end = 0;
    std::string name = elementName(tag, &end);
    // Attributes lie between the name and the closing '>' or "/>".
    std::string_view rest = tag.substr(end);
    if (!rest.empty() && rest.back() == '>') rest.remove_suffix(1);
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    // An empty name is pushed too, so every push has a pop that matches it; attributes are parsed
    // only for a named element, at level count - 1.
    stack_.push(name);
    if (!name.empty()) attributes_.parseAll(rest, 0, stack_.getCount() - 1);
    return name;
}

void R_XMLParameters::popElement() {
    if (!stack_.notEmpty()) return;
    // The attributes go first, at the same level pushElement gave them, while the count still
    // includes the element.
    attributes_.removeLevel(stack_.getCount() - 1);
    stack_.pop();
}

void R_XMLParameters::clear() {
    attributes_.removeLevel(-1);
    stack_.clear();
}

const char* R_XMLParameters::getParam(std::string_view paramName) const {
    // With the same name on several open elements, the inner one wins.
    const R_XMLAttributes::Attribute* a = attributes_.findNewest(paramName);
    return a ? a->value.c_str() : nullptr;
}

const char* R_XMLParameters::getParamOf(std::string_view paramName, std::string_view elemName) const {
    // A negative level means no open element has that name.
    int level = stack_.find(elemName);
    if (level < 0) return nullptr;
    const R_XMLAttributes::Attribute* a = attributes_.findNewest(paramName, level);
    return a ? a->value.c_str() : nullptr;
}

// Scans every attribute; level -1 accepts an attribute of any element.
bool R_XMLParameters::anyWithValue(std::string_view paramName, int level, std::string_view value) const {
    for (const R_XMLAttributes::Attribute& a : attributes_.items())
        if (a.name == paramName && a.value == value && (level < 0 || a.element == level)) return true;
    return false;
}

bool R_XMLParameters::isParam(std::string_view paramName, std::string_view value) const {
    return anyWithValue(paramName, -1, value);
}

bool R_XMLParameters::isParam(std::string_view paramName, std::string_view elemName,
                              std::string_view value) const {
    int level = stack_.find(elemName);
    return level >= 0 && anyWithValue(paramName, level, value);
}
