// Escaping and reference decoding of the XML forms (see r_xmlentities.h).
#include "r_xmlentities.h"

#include <cstdint>
#include <cstdio>

#include "r_textutil.h"

namespace r_xml {

namespace {
// Unicode code points of the Windows-1250 bytes 0x80 to 0xFF; 0 = unassigned.
// clang-format off
const uint16_t kCP1250High[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

struct NamedEntity {
    std::string_view name;
    char c;
};
// Names are compared exactly, so "&AMP;" is not decoded.
const NamedEntity kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

// For decimal only '0' to '9' count; in hex, either case of a to f counts.
int digitValue(char c, bool hex) {
    if (hex) return r_text::hexDigitValue(c);
    return r_text::isDigit(c) ? c - '0' : -1;
}

// The byte for the numeric reference body (after "&#", before ';'), or -1
// when the body is malformed or names no character; '?' for a character
// without a Windows-1250 form, which goes to lacking when it is the first.
int numericReference(std::string_view body, unsigned long* lacking) {
    // A negative result means the body is no valid reference; decodeEntities then keeps the text
    // as written.
    long cp = referencedCodePoint(body);
    if (cp < 0) return -1;
    unsigned char b = unicodeToCP1250(static_cast<unsigned long>(cp));
    if (b) return b;
    // Only the first lacking code point is recorded, since *lacking is written only while it is
    // still 0.
    if (lacking && *lacking == 0) *lacking = static_cast<unsigned long>(cp);
    return '?';
}
}  // namespace

long referencedCodePoint(std::string_view body) {
    bool hex = !body.empty() && (body[0] == 'x' || body[0] == 'X');
    if (hex) body.remove_prefix(1);
    // At most 8 digits keeps cp inside unsigned long: 8 hex digits reach at most 0xFFFFFFFF and 8
    // decimal ones 99999999, both then rejected as beyond Unicode.
    if (body.empty() || body.size() > 8) return -1;
    unsigned long cp = 0;
    for (char c : body) {
        int d = digitValue(c, hex);
        if (d < 0) return -1;
        // For example, body "x41" gives hex digits 4 and 1, so cp = 4 * 16 + 1 = 65, the letter
        // 'A'.
        cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d);
    }
    // Zero is refused, so "&#0;" stays as written and never puts a NUL byte into the text.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<long>(cp);
}

const char* escapeFor(char c, bool inAttribute) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        // The apostrophe is never escaped, in text or in attributes.
        case '"': return inAttribute ? "&quot;" : nullptr;
        default: return nullptr;
    }
}

// Bytes below 0x80 are their own code points; the rest index the table from 0.
unsigned long cp1250ToUnicode(unsigned char b) { return b < 0x80 ? b : kCP1250High[b - 0x80]; }

// A linear search of the 128 high entries; the table's zero entries never match, because code
// point 0 returns at the first test.
unsigned char unicodeToCP1250(unsigned long codePoint) {
    if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
    for (int i = 0; i < 128; ++i)
        if (kCP1250High[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// %04lX pads to at least four hexadecimal digits, so 0x4E00 prints as "U+4E00" and 0x1F600 as
// "U+1F600".
std::string noFormMessage(unsigned long codePoint) {
    char text[96];
    std::snprintf(text, sizeof text, "character U+%04lX has no form in Windows-1250, the code page of the system",
                  codePoint);
    return text;
}

std::string decodeEntities(std::string_view text, unsigned long* lacking) {
    // Reset first, so a caller sees 0 when no reference lacks a form.
    if (lacking) *lacking = 0;
    size_t amp = text.find('&');
    // Most texts hold no reference: copied whole.
    if (amp == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    out.append(text.substr(0, amp));
    size_t i = amp;
    while (i < text.size()) {
        char c = text[i];
        if (c != '&') {
            // A run without '&' is appended whole rather than byte by byte.
            size_t next = text.find('&', i);
            if (next == std::string_view::npos) next = text.size();
            out.append(text.substr(i, next - i));
            i = next;
            continue;
        }
        // References are short; a far ';' belongs to something else.
        size_t near = text.substr(i + 1, 12).find(';');
        size_t semi = near == std::string_view::npos ? near : i + 1 + near;
        if (semi == std::string_view::npos) {
            // With no ';' near, the '&' is kept and scanning resumes at the next byte, which may
            // begin another reference.
            out += c;
            ++i;
            continue;
        }
        std::string_view body = text.substr(i + 1, semi - i - 1);
        int decoded = -1;
        if (!body.empty() && body[0] == '#') {
            decoded = numericReference(body.substr(1), lacking);
        } else {
            // An empty body, as in "&;", matches no name and stays as written.
            for (const NamedEntity& e : kNamed)
                if (body == e.name) decoded = static_cast<unsigned char>(e.c);
        }
        if (decoded < 0) {
            out += c;
            ++i;
            continue;
        }
        out += static_cast<char>(decoded);
        // Scanning continues past the ';', so the output of one reference is not decoded again:
        // "&amp;lt;" gives "&lt;".
        i = semi + 1;
    }
    return out;
}

}  // namespace r_xml
