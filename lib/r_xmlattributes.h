// R_XMLAttributes: the attributes of all open elements, newest first, each
// with the stack level of its element (0 = outermost). A later attribute of the
// same name within one tag, and attributes of inner elements, are found first.
// Values are stored with their character references decoded.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace r_xml_names {
struct NameChars {
    bool is[256] = {};
    constexpr NameChars() {
        for (int c = 'A'; c <= 'Z'; ++c) is[c] = is[c + ('a' - 'A')] = true;
        for (int c = '0'; c <= '9'; ++c) is[c] = true;
        is[static_cast<unsigned char>('_')] = is[static_cast<unsigned char>('-')] =
            is[static_cast<unsigned char>('.')] = true;
    }
};
inline constexpr NameChars kNameChars{};
}  // namespace r_xml_names

class R_XMLAttributes {
public:
    // Letters, digits, '_', '-' and '.': the characters of element and
    // attribute names (by table: names are read for every tag).
    static bool isNameChar(char c) { return r_xml_names::kNameChars.is[static_cast<unsigned char>(c)]; }
    static bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

    struct Attribute {
        std::string name;
        std::string value;
        int element = 0;
    };

    // Reads one attribute from text at position and advances position past it.
    // Skips to the next ASCII letter; the name runs over letters, digits, '_',
    // '-' and '.'; after '=' the value is a double-quoted run (ending at the
    // closing quote or, when there is none, at the end of text) or a run of
    // name characters. Returns false, adding nothing, when no complete
    // attribute follows (no letter, no '=', no value). Precondition "element >= 0".
    bool parse(std::string_view text, size_t& position, int element);
    // parse repeated until it fails.
    void parseAll(std::string_view text, size_t position, int element);
    // Removes the attributes of level element; all when element is negative.
    void removeLevel(int element);

    // Iteration, newest first; false when there is no (further) attribute.
    bool selectFirst() const;
    bool selectNext() const;
    // The selected attribute's fields (precondition "selected").
    const std::string& getName() const;
    const std::string& getValue() const;
    int getElement() const;

    // The newest attribute of that name, restricted to one level unless level
    // is negative; nullptr when none.
    const Attribute* findNewest(std::string_view name, int level = -1) const;
    // Every attribute, oldest first.
    const std::vector<Attribute>& items() const { return items_; }
    // The first character referenced in a value parsed since the last call
    // that Windows-1250 lacks (the value holds '?' for it); 0 when none.
    unsigned long takeLacking() { return std::exchange(lacking_, 0); }

private:
    const Attribute& selected() const;

    std::vector<Attribute> items_;  // oldest first: the newest is at the back
    mutable size_t cursor_ = 0;     // 0 = nothing selected, else index + 1 from the back
    unsigned long lacking_ = 0;
};
