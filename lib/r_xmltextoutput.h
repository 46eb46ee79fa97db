// R_XMLTextOutput: the XML writer. The owner of each object calls the element,
// attribute and text operations in order; the writer indents, wraps long
// texts at a blank after column 60 and escapes markup characters (through
// r_xml::escapeFor, the one place that decides escaping). Derived sinks decide
// where characters go: putRaw, putNewline and putIndent.
// State: depth (openTag, endStandaloneTag, closeTag), column (putChar, line
// breaks), breakPending (set after each tag, cleared by a line break),
// atStart (cleared by the first line break, which writes nothing).
#pragma once

#include <string_view>

#include "r_integer.h"
#include "r_number.h"
#include "r_string.h"

class R_XMLTextOutput {
public:
    R_XMLTextOutput() = default;
    virtual ~R_XMLTextOutput() = default;
    R_XMLTextOutput(const R_XMLTextOutput&) = delete;
    R_XMLTextOutput& operator=(const R_XMLTextOutput&) = delete;

    // The line-breaking character writer used by every other operation: a line
    // break indented depth + 1 comes first when one is pending, or when c is a
    // blank (codes 1 to 32) and the line already holds 61 or more characters.
    void putChar(char c);
    // Writes text through putChar with '&', '<' and '>' escaped.
    void putText(std::string_view text);
    void putTextObject(const R_String& text) { putText(text.str()); }
    // The number with every digit it needs to read back the same
    // (R_Number::formatExact), or "?" when undefined: stored values never
    // change by a save.
    void putNumber(const R_Number& number) { putText(number.formatExact()); }

    // Line break indented to the depth, '<' and the name; the depth grows.
    void openTag(std::string_view name);
    // A blank, name, '=', and the value in double quotes with '&', '<', '>'
    // and '"' escaped.
    void putAttribute(std::string_view param, std::string_view value);
    // The number as putNumber writes it.
    void putAttributeNumber(std::string_view param, const R_Number& value) {
        putAttribute(param, value.formatExact());
    }
    void putAttributeInteger(std::string_view param, const R_Integer& value) {
        putAttribute(param, value.format());
    }
    // '>' and a line break due.
    void endOpenTag();
    // " />", the depth lowered, a line break due.
    void endStandaloneTag();
    // Depth lowered (not below 0), line break indented to it, "</name>", a
    // line break due.
    void closeTag(std::string_view name);
    // An element holding only text: openTag, endOpenTag, putText, closeTag.
    void putElement(std::string_view name, std::string_view text);

    // An element without attributes whose content the scope's owner writes:
    // openTag and endOpenTag on construction, closeTag on destruction.
    class Element {
    public:
        Element(R_XMLTextOutput& out, std::string_view name) : out_(out), name_(name) {
            out_.openTag(name_);
            out_.endOpenTag();
        }
        ~Element() { out_.closeTag(name_); }
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

    private:
        R_XMLTextOutput& out_;
        std::string_view name_;
    };

    // A line break without indentation, '<', type, the escaped inside text,
    // type again when it is '?', '>'; a line break due. Preconditions
    // "type == '?' || type == '!'".
    void putSpecialTag(char type, std::string_view inside);


protected:
    virtual void putNewline() {}
    virtual void putIndent(int count) { (void)count; }
    virtual void putRaw(char c) = 0;

private:
    void lineBreak(int indent, bool withIndent = true);
    void putEscaped(std::string_view text, bool inAttribute);

    int depth_ = 0;
    int column_ = 0;
    bool breakPending_ = true;
    bool atStart_ = true;
};
