// R_XMLTextOutput (see r_xmltextoutput.h).
#include "r_xmltextoutput.h"

#include "r_assert.h"
#include "r_xmlentities.h"

namespace {
// The column from which a blank starts a new line.
constexpr int kWrapColumn = 61;
}  // namespace

void R_XMLTextOutput::lineBreak(int indent, bool withIndent) {
    // The very first break writes nothing, so the document does not begin with an empty line;
    // column and pending flag are still reset.
    if (atStart_) {
        atStart_ = false;
    } else {
        putNewline();
        if (withIndent) putIndent(indent);
    }
    column_ = 0;
    breakPending_ = false;
}

void R_XMLTextOutput::putChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // The break comes before the blank itself, which then opens the new line indented depth_ + 1;
    // e.g. at column 61 a ' ' breaks first and lands at column 1.
    if (breakPending_ || (u >= 1 && u <= 32 && column_ >= kWrapColumn)) lineBreak(depth_ + 1);
    putRaw(c);
    ++column_;
}

void R_XMLTextOutput::putEscaped(std::string_view text, bool inAttribute) {
    for (char c : text) {
        // XML forbids the other control characters even as references.
        unsigned char u = static_cast<unsigned char>(c);
        // Other control characters become blanks before escaping.
        if (u < 32 && c != '\t' && c != '\n' && c != '\r') c = ' ';
        const char* entity = r_xml::escapeFor(c, inAttribute);
        if (!entity) {
            putChar(c);
            continue;
        }
        for (const char* p = entity; *p; ++p) putChar(*p);
    }
}

void R_XMLTextOutput::putText(std::string_view text) { putEscaped(text, false); }

void R_XMLTextOutput::openTag(std::string_view name) {
    lineBreak(depth_);
    putChar('<');
    for (char c : name) putChar(c);
    // The depth grows after the name, so a pending break for content indents one level deeper.
    ++depth_;
}

void R_XMLTextOutput::putAttribute(std::string_view param, std::string_view value) {
    putChar(' ');
    for (char c : param) putChar(c);
    putChar('=');
    putChar('"');
    putEscaped(value, true);
    putChar('"');
}

void R_XMLTextOutput::endOpenTag() {
    putChar('>');
    breakPending_ = true;
}

void R_XMLTextOutput::endStandaloneTag() {
    putChar(' ');
    putChar('/');
    putChar('>');
    // A standalone element gets no closeTag, so the level openTag added is removed here.
    if (depth_ > 0) --depth_;
    breakPending_ = true;
}

void R_XMLTextOutput::putElement(std::string_view name, std::string_view text) {
    openTag(name);
    endOpenTag();
    putText(text);
    closeTag(name);
}

void R_XMLTextOutput::closeTag(std::string_view name) {
    // The depth drops before the break, so the closing tag lines up with its opening tag.
    if (depth_ > 0) --depth_;
    lineBreak(depth_);
    putChar('<');
    putChar('/');
    for (char c : name) putChar(c);
    putChar('>');
    breakPending_ = true;
}

void R_XMLTextOutput::putSpecialTag(char type, std::string_view inside) {
    R_REQUIRE(type == '?' || type == '!', "type == '?' || type == '!'");
    // Special tags always start a line at column 0, without indentation.
    lineBreak(0, false);
    putChar('<');
    putChar(type);
    putText(inside);
    // Gives "<?...?>" for '?' and "<!...>" for '!'.
    if (type == '?') putChar('?');
    putChar('>');
    breakPending_ = true;
}
