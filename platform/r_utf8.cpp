// Windows-1250 to UTF-8 (see r_utf8.h).
#include "r_utf8.h"

#include "r_xmlentities.h"

std::string cp1250ToUtf8(std::string_view text) {
    std::string out;
    // Each input byte gives at least one output byte, so this reserve is the lower bound.
    out.reserve(text.size());
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        // An unassigned byte stands for the control character of its number.
        unsigned long cp = r_xml::cp1250ToUnicode(b);
        // A zero byte also yields 0 and is written as itself.
        if (cp == 0) cp = b;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}
