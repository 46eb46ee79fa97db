// Code-page conversion of Czech and Slovak letters (see r_a_czconvert.h).
#include "r_a_czconvert.h"

#include "r_assert.h"
#include "r_string.h"
#include "r_textutil.h"

namespace {

using Row = std::array<unsigned char, R_A_CZConvert::_enc_Count>;

// Windows-1250, ISO 8859-2, CP852, Kamenický. The rows of ë and Ë hold their
// Windows-1250 code everywhere, so that these letters are never converted.
constexpr std::array<Row, R_A_CZConvert::kLetterCount> kLetters = {{
    {225, 225, 160, 160},  // á
    {228, 228, 132, 132},  // ä
    {232, 232, 159, 135},  // č
    {239, 239, 212, 131},  // ď
    {236, 236, 216, 136},  // ě
    {235, 235, 235, 235},  // ë
    {233, 233, 130, 130},  // é
    {237, 237, 161, 161},  // í
    {229, 229, 146, 141},  // ĺ
    {190, 181, 150, 140},  // ľ
    {242, 242, 229, 164},  // ň
    {243, 243, 162, 162},  // ó
    {244, 244, 147, 147},  // ô
    {246, 246, 148, 148},  // ö
    {224, 224, 234, 170},  // ŕ
    {248, 248, 253, 169},  // ř
    {154, 185, 231, 168},  // š
    {157, 187, 156, 159},  // ť
    {250, 250, 163, 163},  // ú
    {249, 249, 133, 150},  // ů
    {252, 252, 129, 129},  // ü
    {253, 253, 236, 152},  // ý
    {158, 190, 167, 145},  // ž
    {193, 193, 181, 143},  // Á
    {196, 196, 142, 142},  // Ä
    {200, 200, 172, 128},  // Č
    {207, 207, 210, 133},  // Ď
    {204, 204, 183, 137},  // Ě
    {203, 203, 203, 203},  // Ë
    {201, 201, 144, 144},  // É
    {205, 205, 214, 139},  // Í
    {197, 197, 145, 138},  // Ĺ
    {188, 165, 149, 156},  // Ľ
    {210, 210, 213, 165},  // Ň
    {211, 211, 224, 149},  // Ó
    {212, 212, 226, 167},  // Ô
    {214, 214, 153, 153},  // Ö
    {192, 192, 232, 171},  // Ŕ
    {216, 216, 252, 158},  // Ř
    {138, 169, 230, 155},  // Š
    {141, 171, 155, 134},  // Ť
    {218, 218, 233, 151},  // Ú
    {217, 217, 222, 166},  // Ů
    {220, 220, 154, 154},  // Ü
    {221, 221, 237, 157},  // Ý
    {142, 174, 166, 146},  // Ž
}};

// Pairs one accepted spelling of an encoding name with its Encoding code.
struct Name {
    const char* text;
    int code;
};
// Several spellings lead to each code. findEncoding compares them without case, in this order.
constexpr Name kNames[] = {
    {"Windows", 0},   {"cp1250", 0},       {"cp 1250", 0},     {"cp-1250", 0},      {"1250", 0},
    {"Windows-1250", 0}, {"win", 0},       {"iso", 1},         {"linux", 1},        {"iso8859-2", 1},
    {"iso 8859-2", 1}, {"iso-8859-2", 1},  {"8859-2", 1},      {"dos", 2},          {"msdos", 2},
    {"cp 852", 2},    {"cp-852", 2},       {"cp852", 2},       {"852", 2},          {"kam", 3},
    {"kamenicky", 3},
};

}  // namespace

// Gives callers the same table that build reads.
const std::array<Row, R_A_CZConvert::kLetterCount>& R_A_CZConvert::letters() { return kLetters; }

// Linear scan: the first equal spelling wins, and -1 means no spelling matched.
int R_A_CZConvert::findEncoding(std::string_view name) {
    for (const Name& n : kNames)
        if (r_text::equalsNoCase(name, n.text)) return n.code;
    return -1;
}

// Unknown names fall back to Windows-1250, so two unknown names give src == dest and an identity
// conversion.
int R_A_CZConvert::encodingCode(std::string_view name) {
    int code = findEncoding(name);
    return code < 0 ? _enc_Windows : code;
}

// An unknown name gives -1 and so counts as not DOS.
bool R_A_CZConvert::isDosEncoding(std::string_view name) {
    int code = findEncoding(name);
    return code == _enc_CP852 || code == _enc_Kamenicky;
}

R_A_CZConvert::R_A_CZConvert(int src, int dest) { build(src, dest); }

R_A_CZConvert::R_A_CZConvert(std::string_view src, std::string_view dest)
    : R_A_CZConvert(encodingCode(src), encodingCode(dest)) {}

void R_A_CZConvert::build(int src, int dest) {
    // The map starts as identity, so every byte outside the letter table passes unchanged.
    for (int i = 0; i < 256; ++i) map_[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    class_.fill(0);
    // With equal encodings the map stays identity and every class is 0, so analyse counts only
    // seen_ and score gives 0 for any non-empty text.
    if (src == dest) return;
    R_REQUIRE(src >= 0 && src < _enc_Count, "src >= 0 && src < R_A_CZConvert::_enc_Count");
    R_REQUIRE(dest >= 0 && dest < _enc_Count, "dest >= 0 && dest < R_A_CZConvert::_enc_Count");
    const auto s = static_cast<size_t>(src), t = static_cast<size_t>(dest);
    // Only bytes of 128 and above are mapped, so ASCII never changes. From Windows-1250 to CP852,
    // byte 225 of row á becomes 160.
    for (const Row& row : kLetters)
        if (row[s] >= 128) map_[row[s]] = row[t];
    // First every high byte that is a letter in another encoding is marked 255. The next loop then
    // overwrites with 1 each byte that is a letter in the source, so native wins. For source
    // Windows-1250, byte 225 is á in the ISO column too: it is set to 255, then to 1.
    for (const Row& row : kLetters)
        for (size_t e = 0; e < _enc_Count; ++e)
            if (e != s && row[e] >= 128) class_[row[e]] = 255;
    for (const Row& row : kLetters)
        if (row[s] >= 128) class_[row[s]] = 1;
}

void R_A_CZConvert::convert(char* text) const {
    // A null pointer converts nothing. Conversion happens in place up to the terminating zero.
    if (!text) return;
    for (; *text; ++text) *text = static_cast<char>(map_[static_cast<unsigned char>(*text)]);
}

void R_A_CZConvert::convert(R_String& text) const {
    // Converts in place by index through the R_String accessors, so embedded zero bytes are
    // converted too.
    for (int i = 0; i < text.length(); ++i)
        text.setCharAt(i, static_cast<char>(map_[static_cast<unsigned char>(text.charAt(i))]));
}

void R_A_CZConvert::analyse(std::string_view text, bool reset) {
    // Without reset the counters accumulate, so several texts can be scored as one.
    if (reset) seen_ = native_ = foreign_ = 0;
    for (char ch : text) {
        ++seen_;
        unsigned char k = class_[static_cast<unsigned char>(ch)];
        if (k == 1) ++native_;
        if (k == 255) ++foreign_;
    }
}

double R_A_CZConvert::score() const {
    if (seen_ == 0) return -1.0;
    // Foreign bytes weigh four times as much as native ones: 10 bytes with 3 native and 1 foreign
    // give (3 - 4) / 10 = -0.1. The result lies between -4 and 1.
    return (static_cast<double>(native_) - 4.0 * static_cast<double>(foreign_)) / static_cast<double>(seen_);
}
