// R_XMLAttributes (see r_xmlattributes.h).
#include "r_xmlattributes.h"

#include <algorithm>

#include "r_assert.h"
#include "r_xmlentities.h"

namespace {
bool isSpace(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}
}  // namespace

bool R_XMLAttributes::parse(std::string_view text, size_t& position, int element) {
    R_REQUIRE(element >= 0, "element >= 0");
    size_t i = position;
    while (i < text.size() && !isLetter(text[i])) ++i;
    // With no letter left, position moves to the end, so a following parse also fails at once.
    if (i >= text.size()) {
        position = i;
        return false;
    }
    size_t nameStart = i;
    while (i < text.size() && isNameChar(text[i])) ++i;
    std::string_view name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && isSpace(text[i])) ++i;
    // A name without '=' is not an attribute; position stops at that character, so parseAll ends
    // there.
    if (i >= text.size() || text[i] != '=') {
        position = i;
        return false;
    }
    ++i;
    while (i < text.size() && isSpace(text[i])) ++i;
    std::string_view value;
    if (i < text.size() && text[i] == '"') {
        // Values are short: a plain loop beats a library search here.
        size_t close = i + 1;
        while (close < text.size() && text[close] != '"') ++close;
        // An unclosed quote takes the rest of text as the value and leaves position at the end.
        if (close == text.size()) close = std::string_view::npos;
        size_t end = close == std::string_view::npos ? text.size() : close;
        value = text.substr(i + 1, end - i - 1);
        i = close == std::string_view::npos ? end : close + 1;
    } else if (i < text.size() && isNameChar(text[i])) {
        size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        value = text.substr(start, i - start);
    } else {
        position = i;
        return false;
    }
    position = i;
    // The attribute is added only now, after every check has passed, so a false return never
    // leaves a partial item.
    Attribute& a = items_.emplace_back();
    a.name.assign(name);
    // Values without '&' are copied as they stand; decoding runs only when a reference may be
    // present.
    if (std::find(value.begin(), value.end(), '&') == value.end()) {
        a.value.assign(value);
    } else {
        unsigned long lacking = 0;
        a.value = r_xml::decodeEntities(value, &lacking);
        // Only the first lacking character since the last takeLacking is kept; later values do not
        // overwrite it.
        if (lacking_ == 0) lacking_ = lacking;
    }
    a.element = element;
    // Adding shifts what a back-relative cursor points at, so any iteration in progress ends.
    cursor_ = 0;
    return true;
}

void R_XMLAttributes::parseAll(std::string_view text, size_t position, int element) {
    while (parse(text, position, element)) {
    }
}

void R_XMLAttributes::removeLevel(int element) {
    cursor_ = 0;
    if (element < 0) {
        items_.clear();
        lacking_ = 0;
        return;
    }
    // The attributes of the innermost element, the usual case, are the last ones.
    while (!items_.empty() && items_.back().element == element) items_.pop_back();
    // Attributes of that level that lie below ones of another level are not reached by the loop
    // above and are removed by this full pass.
    std::erase_if(items_, [element](const Attribute& a) { return a.element == element; });
}

bool R_XMLAttributes::selectFirst() const {
    cursor_ = items_.empty() ? 0 : 1;
    return cursor_ != 0;
}

bool R_XMLAttributes::selectNext() const {
    if (cursor_ == 0) return false;
    // Past the oldest attribute (cursor equal to the size) the cursor drops to 0, which ends
    // iteration.
    cursor_ = cursor_ < items_.size() ? cursor_ + 1 : 0;
    return cursor_ != 0;
}

const R_XMLAttributes::Attribute& R_XMLAttributes::selected() const {
    R_REQUIRE(cursor_ != 0 && cursor_ <= items_.size(), "selected");
    // Cursor 1 is the back of the vector, the newest attribute; a cursor equal to the size is the
    // front, the oldest.
    return items_[items_.size() - cursor_];
}

const std::string& R_XMLAttributes::getName() const { return selected().name; }
const std::string& R_XMLAttributes::getValue() const { return selected().value; }
int R_XMLAttributes::getElement() const { return selected().element; }

const R_XMLAttributes::Attribute* R_XMLAttributes::findNewest(std::string_view name, int level) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->name == name && (level < 0 || it->element == level)) return &*it;
    return nullptr;
}
