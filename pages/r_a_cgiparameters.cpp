// Request parameters parsed from a URL query (see r_a_cgiparameters.h).
// Decoding reads an escape only from the characters of its own piece: an
// escape cut short by the end of the piece is kept as it stands.
#include "r_a_cgiparameters.h"

#include <algorithm>
#include <cstring>

#include "r_a_clock.h"
#include "r_assert.h"
#include "r_textutil.h"
#include "r_urlutil.h"

namespace {
// Indexed by type number; findType and getTypeName use these names, and buildLink writes the known
// types in this order, before any generic pair.
const char* const kTypeNames[R_A_Parameters::_parTypeCount] = {
    "_p_id",  "_m_id", "_t_id", "_p_name", "_p_dob", "_p_sex",     "_p_cmt", "_m_date",      "_m_age",
    "_m_cmt", "_cmd",  "_page", "_srch",   "_order", "_errorpage", "_top",   "_graph_width",
};

// getPage returns a reference, so a missing page needs an empty string that outlives the call.
const std::string kEmpty;

// A hexadecimal digit's value; any other character counts as 0.
int hexValue(char c) { return std::max(r_text::hexDigitValue(c), 0); }

// Two hex digits as one byte, for example '4' and '1' give 0x41 = 65; "zz" gives 0.
int hexByte(char high, char low) { return hexValue(high) * 16 + hexValue(low); }

// The Czech letters of the Unicode block 0x0100 to 0x01FF, as Windows-1250 bytes.
unsigned char wideToByte(int high, int low) {
    // A high byte of 0 passes the low byte through unchanged; any high byte other than 0 or 1, or
    // a low byte not in the table, gives '_'.
    if (high == 0) return static_cast<unsigned char>(low);
    if (high != 1) return '_';
    static const unsigned char kLetters[][2] = {
        {0x0C, 0xC8}, {0x0D, 0xE8}, {0x0E, 0xCF}, {0x0F, 0xEF}, {0x1A, 0xCC}, {0x1B, 0xEC},
        {0x47, 0xD2}, {0x48, 0xF2}, {0x58, 0xD8}, {0x59, 0xF8}, {0x60, 0x8A}, {0x61, 0x9A},
        {0x64, 0x8D}, {0x65, 0x9D}, {0x6E, 0xD9}, {0x6F, 0xF9}, {0x7D, 0x8E}, {0x7E, 0x9E},
    };
    for (const auto& entry : kLetters)
        if (entry[0] == low) return entry[1];
    return '_';
}

// '+' becomes a blank, "%hh" one byte and "%uHHHH" one byte through wideToByte; every other
// character is copied. For example "a%41+b" gives "aA b".
std::string decodeValue(std::string_view v) {
    std::string out;
    size_t i = 0;
    while (i < v.size()) {
        char c = v[i];
        if (c == '+') {
            out.push_back(' ');
            ++i;
            continue;
        }
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        // For "%4" at the end of "x%4", i is 1 and left is 1, too few for "%hh", so the '%' is
        // kept and the '4' is copied on the next pass.
        size_t left = v.size() - i - 1;  // characters after the '%'
        bool wide = left >= 1 && (v[i + 1] == 'u' || v[i + 1] == 'U');
        unsigned char b;
        // A "%u" with fewer than four characters after the 'u' is not wide: it falls to the last
        // branch, so the '%' is kept and "u..." is copied as plain text.
        if (wide && left >= 5) {
            b = wideToByte(hexByte(v[i + 2], v[i + 3]), hexByte(v[i + 4], v[i + 5]));
            i += 6;
        } else if (!wide && left >= 2) {
            b = static_cast<unsigned char>(hexByte(v[i + 1], v[i + 2]));
            i += 3;
        } else {
            // An escape cut short by the end of the value stays as it stands.
            out.push_back('%');
            ++i;
            continue;
        }
        // A zero byte, whether from "%00", from non-hex digits such as "%zz" or from a wide escape
        // mapped to 0, is never written to the value.
        if (b != 0) out.push_back(static_cast<char>(b));
    }
    return out;
}

// Letters, digits and "_-.!@$*()[]{};/," stay; '#' is escaped, because it
// would end the link's query.
bool keptInUrl(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || r_text::isDigit(c)) return true;
    std::string_view kept = "_-.!@$*()[]{};/,";
    return kept.find(c) != std::string_view::npos;
}

// blankAsPlus gives the '+' of a query value; without it a blank goes through appendPercentEscape
// like any other character that is not kept.
void appendEncoded(std::string& out, std::string_view text, bool blankAsPlus) {
    for (char c : text) {
        if (blankAsPlus && c == ' ') {
            out.push_back('+');
        } else if (keptInUrl(c)) {
            out.push_back(c);
        } else {
            appendPercentEscape(out, c);
        }
    }
}

// Copies text and a zero byte into size bytes; when it does not fit, only the
// part up to the last of the given cut points that fits.
bool copyCut(const std::string& text, const std::vector<size_t>& cuts, char* buffer, size_t size) {
    // With no room even for the zero byte, nothing is written and the text counts as not fitting.
    if (size == 0) return false;
    size_t n = text.size();
    bool fits = n < size;
    if (!fits) {
        n = 0;
        // The cuts are ascending, so the last one below size wins: for "p?a=1&" with cuts {2, 6}
        // and size 5, n is 2 and the buffer holds "p?".
        for (size_t cut : cuts)
            if (cut < size) n = cut;
    }
    if (n > 0) std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return fits;
}
}  // namespace

const char* R_A_CGIParameters::getTypeName(int type) {
    R_REQUIRE(type >= 0 && type < _parTypeCount, "typ >= 0 && typ < R_A_Parameters::_parTypeCount");
    return kTypeNames[type];
}

// The name is compared as it stands in the query, without decoding; -1 means the name is kept as a
// generic pair.
int R_A_CGIParameters::findType(std::string_view name) {
    for (int i = 0; i < _parTypeCount; ++i)
        if (r_text::equalsNoCase(name, kTypeNames[i])) return i;
    return -1;
}

// Copies at most size-1 characters with quotes, angle brackets and '&' swapped for harmless ones,
// then a zero byte; it returns the pointer to that zero byte, not to buffer. A type without a
// value gives the empty text.
char* R_A_CGIParameters::getSafe(int type, char* buffer, size_t size) const {
    R_REQUIRE(type >= 0 && type < _parTypeCount, "index >= 0 && index < R_A_Parameters::_parTypeCount");
    R_REQUIRE(size > 0, "size > 0");
    char* out = buffer;
    if (values_[type]) {
        for (char c : *values_[type]) {
            // Stops while one byte is still free for the terminator.
            if (static_cast<size_t>(out - buffer) + 1 >= size) break;
            switch (c) {
                case '"':
                case '\'': c = '~'; break;
                case '<': c = '('; break;
                case '>': c = ')'; break;
                case '&': c = '^'; break;
                default: break;
            }
            *out++ = c;
        }
    }
    *out = 0;
    return out;
}

const std::string& R_A_CGIParameters::getPage() const { return page_ ? *page_ : kEmpty; }

bool R_A_CGIParameters::isDefined(int type) const {
    return type >= 0 && type < _parTypeCount && values_[type].has_value();
}

const std::string& R_A_CGIParameters::get(int type) const {
    R_REQUIRE(isDefined(type), "isDefined(par)");
    return *values_[type];
}

const std::string& R_A_CGIParameters::getName(int index) const {
    R_REQUIRE(index >= 0 && index < getCount(), "index >= 0 && index < var_count");
    return pairs_[index].first;
}

const std::string& R_A_CGIParameters::getValue(int index) const {
    R_REQUIRE(index >= 0 && index < getCount(), "index >= 0 && index < var_count");
    return pairs_[index].second;
}

// A second call without clear in between fails the precondition, so parse and setNavigation clear
// first.
void R_A_CGIParameters::setPage(std::string_view text) {
    R_REQUIRE(!page_, "!page");
    page_ = std::string(text);
}

void R_A_CGIParameters::setValue(int type, std::string_view text) {
    R_REQUIRE(type >= 0 && type < _parTypeCount, "ix >= 0 && ix < R_A_Parameters::_parTypeCount");
    // A repeated name keeps its first value: "_page=a&_page=b" leaves "a".
    if (!values_[type]) values_[type] = std::string(text);
}

void R_A_CGIParameters::addPair(std::string_view name, std::string_view value) {
    // Pairs past kMaxPairs are dropped without notice.
    if (getCount() < kMaxPairs) pairs_.emplace_back(std::string(name), std::string(value));
}

void R_A_CGIParameters::clear() {
    for (auto& v : values_) v.reset();
    pairs_.clear();
    page_.reset();
}

// The context pointer is kept, not copied, so the caller's text must outlive this object's use of
// it. Today's date is taken once per parse. Without a '?' the whole text is read as query and no
// page is set.
void R_A_CGIParameters::parse(std::string_view text, const char* context) {
    clear();
    context_ = context;
    today_ = R_A_Clock::today();
    size_t question = text.find('?');
    std::string_view rest = text;
    if (question != std::string_view::npos) {
        setPage(text.substr(0, question));
        rest = text.substr(question + 1);
    }
    while (true) {
        size_t amp = rest.find('&');
        // With no '&' left, substr takes the rest of the text as the last piece.
        std::string_view piece = rest.substr(0, amp);
        size_t eq = piece.find('=');
        // Pieces without '=' or with an empty name, such as "flag", "=x" or the empty piece of
        // "&&", are skipped.
        if (eq != std::string_view::npos && eq > 0) {
            std::string_view name = piece.substr(0, eq);
            // Only the value is decoded; the name is matched and stored raw.
            std::string value = decodeValue(piece.substr(eq + 1));
            int type = findType(name);
            if (type >= 0) {
                setValue(type, value);
            } else {
                addPair(name, value);
            }
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
}

// The request's page goes to setPage only when it is not empty.
void R_A_CGIParameters::setNavigation(const R_A_Parameters& request) {
    clear();
    if (!request.getPage().empty()) setPage(request.getPage());
    // The child's own fields are copied only when the request's page passes isPage("/temp") or
    // equals "/xml" exactly.
    bool childInRequest = request.isPage("/temp") || request.getPage() == "/xml";
    for (int type : {kPId, kPage, kGraphWidth, kPName, kPDob, kPSex, kPCmt}) {
        bool childField = type != kPId && type != kPage && type != kGraphWidth;
        // kPId, kPage and kGraphWidth are always copied when defined; the child fields only when
        // childInRequest holds.
        if (request.isDefined(type) && (childInRequest || !childField)) setValue(type, request.get(type));
    }
    if (childInRequest)
        for (int i = 0; i < request.getCount(); ++i) addPair(request.getName(i), request.getValue(i));
}

// Every pair ends with '&', and each pair's end is a cut, so a short buffer keeps whole pairs
// only.
bool R_A_CGIParameters::buildLink(const char* textId, char* buffer, size_t size) const {
    std::string link;
    std::vector<size_t> cuts;  // ends of the parts a cut link may keep
    if (page_) {
        link = *page_ + "?";
        cuts.push_back(link.size());
    }
    auto addPairText = [&](std::string_view name, std::string_view value) {
        link.append(name);
        link.push_back('=');
        appendEncoded(link, value, true);
        link.push_back('&');
        cuts.push_back(link.size());
    };
    for (int type = 0; type < _parTypeCount; ++type) {
        // A given textId stands for "_t_id" even when the set holds no "_t_id" of its own; a null
        // textId falls back to the stored value.
        if (type == kTId && textId) {
            addPairText(kTypeNames[type], textId);
        } else if (values_[type]) {
            addPairText(kTypeNames[type], *values_[type]);
        }
    }
    for (const auto& [name, value] : pairs_) addPairText(name, value);
    return copyCut(link, cuts, buffer, size);
}

// A cut after each source character keeps an escape such as "%20" whole: encoding "a b" into 5
// bytes keeps "a%20".
bool R_A_CGIParameters::encodeUrl(std::string_view text, char* buffer, size_t size) {
    std::string encoded;
    std::vector<size_t> cuts;
    for (char c : text) {
        appendEncoded(encoded, std::string_view(&c, 1), false);
        cuts.push_back(encoded.size());
    }
    return copyCut(encoded, cuts, buffer, size);
}
