// R_XMLParameters: the XML reader's view of the open elements, their stack and
// their attributes, which a recipient queries in process(); also the tag
// classification and splitting shared by every reader of element markup.
// Invariant: attributes carry the stack level of their element; popElement
// removes the top element and exactly its attributes.
#pragma once

#include <string>
#include <string_view>

#include "r_xmlattributes.h"
#include "r_xmlstack.h"

class R_XMLParameters {
public:
    // Tag classes of checkTag.
    enum TagKind { elementBegin = 0, elementEnd = 1, elementStandalone = 2, ignored = 3, invalid = 4 };

    // Classifies a tag text from '<' to '>' inclusive: 3 for "<!" and "<?", 1
    // for "</" and a letter, 2 for a letter after '<' and '/' before '>', 0 for
    // a letter after '<', 4 for anything else.
    static int checkTag(std::string_view text);
    // The element name of a tag: from its first ASCII letter over letters,
    // digits, '_', '-' and '.'; end receives the position after the name.
    static std::string_view nameOf(std::string_view tag, size_t* end = nullptr);
    static std::string elementName(std::string_view tag, size_t* end = nullptr) {
        return std::string(nameOf(tag, end));
    }

    // Pushes the element of a begin or standalone tag with its attributes;
    // returns its name.
    std::string pushElement(std::string_view tag);
    // Pops the innermost element and removes its attributes.
    void popElement();
    // Empties the stack and the attributes.
    void clear();

    // The value of the newest attribute of that name among all open elements;
    // nullptr when there is none.
    const char* getParam(std::string_view paramName) const;
    bool hasParam(std::string_view paramName) const { return getParam(paramName) != nullptr; }
    // The same, counting only the attributes of the outermost open element
    // named elemName.
    bool hasParam(std::string_view paramName, std::string_view elemName) const {
        return getParamOf(paramName, elemName) != nullptr;
    }
    const char* getParamOf(std::string_view paramName, std::string_view elemName) const;
    // True when an attribute of that name has exactly that value among the open
    // elements (the second form: of the outermost open element elemName).
    bool isParam(std::string_view paramName, std::string_view value) const;
    bool isParam(std::string_view paramName, std::string_view elemName, std::string_view value) const;

    // The first character referenced in an attribute value pushed since the
    // last call that Windows-1250 lacks; 0 when none (R_XMLAttributes).
    unsigned long takeLacking() { return attributes_.takeLacking(); }

    const R_XMLStack& getStack() const { return stack_; }
    const R_XMLAttributes& getAttributes() const { return attributes_; }

private:
    bool anyWithValue(std::string_view paramName, int level, std::string_view value) const;

    R_XMLAttributes attributes_;
    R_XMLStack stack_;
};
