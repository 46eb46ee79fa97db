// The encodings of XML files and their conversion to Windows-1250 (see
// r_xmlencoding.h).
#include "r_xmlencoding.h"

#include <cstdint>
#include <cstdio>

#include "r_textutil.h"
#include "r_utf8.h"
#include "r_xmlentities.h"

namespace r_xml {

namespace {
// Other covers every name kNames lacks; only keepAsIs can still accept such a file.
enum class Kind { Windows1250, Utf8, Iso8859_2, Ascii, Other };

struct Named {
    std::string_view name;
    Kind kind;
};
// Names are looked up with ASCII case ignored, so "UTF-8" and "Utf8" both give Utf8.
const Named kNames[] = {
    {"windows-1250", Kind::Windows1250},
    {"cp1250", Kind::Windows1250},
    {"x-cp1250", Kind::Windows1250},
    {"utf-8", Kind::Utf8},
    {"utf8", Kind::Utf8},
    {"iso-8859-2", Kind::Iso8859_2},
    {"iso8859-2", Kind::Iso8859_2},
    {"iso_8859-2", Kind::Iso8859_2},
    {"latin2", Kind::Iso8859_2},
    {"us-ascii", Kind::Ascii},
    {"ascii", Kind::Ascii},
};

const char* const kReadable = "(files in UTF-8, Windows-1250 or ISO-8859-2 can)";

// Unicode code points of the ISO-8859-2 bytes 0xA0 to 0xBF.
// clang-format off
const uint16_t kIso8859_2A0[32] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
};
// clang-format on

// The code point of an ISO-8859-2 byte: below 0xA0 the control character of
// its number; from 0xC0 on the same letters as Windows-1250 has there.
unsigned long iso8859_2ToUnicode(unsigned char b) {
    if (b < 0xA0) return b;
    if (b >= 0xC0) return cp1250ToUnicode(b);
    return kIso8859_2A0[b - 0xA0];
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

Kind kindOf(std::string_view name) {
    for (const Named& n : kNames)
        if (r_text::equalsNoCase(name, n.name)) return n.kind;
    return Kind::Other;
}

bool isDeclarationSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding already found stays in the result, so callers still see what the file declared.
Decoding failed(Decoding result, std::string error, size_t at) {
    result.error = std::move(error);
    result.errorAt = at;
    return result;
}

// UTF-8 to Windows-1250 into out; base is the offset of the text in the file.
Decoding fromUtf8(std::string_view text, std::string& out, Decoding result, size_t base) {
    // Output is built apart from the document, so a failure halfway leaves the document untouched.
    out.clear();
    out.reserve(text.size());
    for (size_t r = 0; r < text.size();) {
        const size_t at = r;
        unsigned long cp = 0;
        // The offset is reported within the whole file: base adds back the three bytes of a
        // skipped byte order mark.
        if (!r_utf8::next(text, r, cp))
            return failed(std::move(result), "bytes that are not UTF-8, which the file declares", base + at);
        const unsigned char c = unicodeToCP1250(cp);
        // Code point 0 also fails here, since unicodeToCP1250 returns 0 for it.
        if (!c) return failed(std::move(result), noFormMessage(cp), base + at);
        out += static_cast<char>(c);
    }
    return result;
}

// A code page of one byte per character to Windows-1250 in place, once every
// byte was found to have a form; toUnicode gives the code point of a byte,
// nullptr for US-ASCII, which has no byte from 0x80 on.
Decoding fromSingleByte(std::string& text, Decoding result, unsigned long (*toUnicode)(unsigned char)) {
    // The Windows-1250 byte of each high byte is computed once; 0 marks a byte with no form, and
    // every entry is 0 for US-ASCII.
    unsigned char map[128];
    for (int i = 0; i < 128; ++i)
        map[i] = toUnicode ? unicodeToCP1250(toUnicode(static_cast<unsigned char>(0x80 + i))) : 0;
    // The first pass only checks, so on failure the document is returned as given; ISO-8859-2
    // bytes 0x80 to 0x9F are their own code points, which the Windows-1250 table never holds, so
    // they fail here.
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80 || map[b - 0x80]) continue;
        if (!toUnicode) {
            char message[64];
            std::snprintf(message, sizeof message, "byte 0x%02X is not US-ASCII, which the file declares", b);
            return failed(std::move(result), message, i);
        }
        return failed(std::move(result), noFormMessage(toUnicode(b)), i);
    }
    // The second pass rewrites in place; bytes below 0x80 are the same in every supported code
    // page and stay.
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = static_cast<char>(map[static_cast<unsigned char>(c) - 0x80]);
    return result;
}
}  // namespace

std::string declaredEncoding(std::string_view document) {
    // The byte order mark is skipped before the test, so a marked UTF-8 file with a declaration is
    // still read.
    if (document.substr(0, kUtf8Mark.size()) == kUtf8Mark) document.remove_prefix(kUtf8Mark.size());
    size_t i = 0;
    while (i < document.size() && isDeclarationSpace(document[i])) ++i;
    document.remove_prefix(i);
    // "<?xml" must be followed by white space or '?', so "<?xml-stylesheet" is no declaration.
    if (document.substr(0, 5) != "<?xml" || document.size() < 6 ||
        !(isDeclarationSpace(document[5]) || document[5] == '?'))
        return {};
    // The declaration ends at the first '>'; without one, the whole rest of the document is
    // searched.
    std::string_view declaration = document.substr(0, document.find('>'));
    for (size_t at = declaration.find("encoding"); at != std::string_view::npos;
         at = declaration.find("encoding", at + 1)) {
        // "encoding" must follow white space, so a word ending in it does not match; at is never
        // below 5 because the declaration opens with "<?xml".
        if (!isDeclarationSpace(declaration[at - 1])) continue;
        size_t j = at + 8;
        while (j < declaration.size() && isDeclarationSpace(declaration[j])) ++j;
        if (j >= declaration.size() || declaration[j] != '=') continue;
        ++j;
        while (j < declaration.size() && isDeclarationSpace(declaration[j])) ++j;
        // An unquoted value ends the search with an empty result rather than trying a later
        // "encoding".
        if (j >= declaration.size() || (declaration[j] != '"' && declaration[j] != '\'')) return {};
        // The closing quote must match the opening one: in encoding='utf-8" no value is found.
        size_t close = declaration.find(declaration[j], j + 1);
        if (close == std::string_view::npos) return {};
        return std::string(declaration.substr(j + 1, close - j - 1));
    }
    return {};
}

Decoding toWindows1250(std::string& document, bool (*keepAsIs)(std::string_view encoding)) {
    Decoding result;
    // Either UTF-16 byte order mark, FF FE or FE FF, is refused before any declaration is looked
    // for.
    if (document.size() >= 2 && ((document[0] == '\xFF' && document[1] == '\xFE') ||
                                 (document[0] == '\xFE' && document[1] == '\xFF')))
        return failed(std::move(result),
                      std::string("the file is in UTF-16, which cannot be read ") + kReadable, 0);
    result.encoding = declaredEncoding(document);
    const bool marked = std::string_view(document).substr(0, kUtf8Mark.size()) == kUtf8Mark;
    if (marked) {
        // A mark together with a declaration naming any other encoding fails at offset 0.
        if (!result.encoding.empty() && kindOf(result.encoding) != Kind::Utf8)
            return failed(std::move(result),
                          "the file begins as UTF-8 but declares encoding \"" + result.encoding + "\"", 0);
        if (result.encoding.empty()) result.encoding = "UTF-8";
    }
    if (result.encoding.empty()) return result;
    switch (kindOf(result.encoding)) {
        case Kind::Windows1250: return result;
        case Kind::Utf8: {
            const size_t base = marked ? kUtf8Mark.size() : 0;
            std::string text;
            result = fromUtf8(std::string_view(document).substr(base), text, std::move(result), base);
            // The converted text replaces the document only on success, and the swap also drops
            // the byte order mark.
            if (result.error.empty()) document.swap(text);
            return result;
        }
        case Kind::Iso8859_2: return fromSingleByte(document, std::move(result), iso8859_2ToUnicode);
        case Kind::Ascii: return fromSingleByte(document, std::move(result), nullptr);
        case Kind::Other: break;
    }
    // Unknown encodings fail unless keepAsIs, when given, accepts them; the document is then
    // returned unchanged.
    if (keepAsIs && keepAsIs(result.encoding)) return result;
    return failed(std::move(result), "encoding \"" + result.encoding + "\" cannot be read " + kReadable, 0);
}

}  // namespace r_xml
