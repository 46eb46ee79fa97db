// R_EquationTranslator (see r_equationtranslator.h): a one-pass token walk over
// the normalised source text. Each token is classified by its first character;
// identifiers are tried as keyword, function name and variable reference in
// that order.
#include "r_equationtranslator.h"

#include <array>
#include <cstring>

#include "r_assert.h"
#include "r_calcexpression.h"
#include "r_calcvaluemethod.h"
#include "r_stringlist.h"
#include "r_textutil.h"
#include "r_filestatistics.h"

namespace {

struct Keyword {
    const char* word;
    const char* out;
};

constexpr std::array<Keyword, 13> kKeywords{{
    {"ALL", "1"},
    {"ALWAYS", "1"},
    {"LT", "<"},
    {"GT", ">"},
    {"LTEQ", "<="},
    {"GTEQ", ">="},
    {"MALE", "$M"},
    {"FEMALE", "$F"},
    {"AND", "&"},
    {"OR", "|"},
    {"NOT", "!"},
    {"AGE_TODAY", "$A"},
    {"IS_PROBAND", "$I"},
}};

constexpr const char* kOperators = "^+-*/=<>()&|!?@#";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The c != 0 test is needed because strchr also matches the terminating null of kOperators, which
// would make the end of a string look like an operator.
bool isOperator(char c) { return c != 0 && std::strchr(kOperators, c) != nullptr; }

}  // namespace

const std::string& R_EquationTranslator::getSlotName(int index) const {
    R_REQUIRE(index >= 0 && index < getVarCount(), "index >= 0 && index < var_count");
    return slotNames_[static_cast<size_t>(index)];
}

const std::string& R_EquationTranslator::getSlotDefinition(int index) const {
    R_REQUIRE(index >= 0 && index < getVarCount(), "index >= 0 && index < var_count");
    return slotDefinitions_[static_cast<size_t>(index)];
}

const std::string& R_EquationTranslator::getText(int index) const {
    R_REQUIRE(index >= 0 && index < getEqCount(), "index >= 0 && index < eq_count");
    return texts_[static_cast<size_t>(index)];
}

bool R_EquationTranslator::isMethodWord(std::string_view word) {
    return R_CalcValueMethod::Parse(word) != R_CalcValueMethod::kUnknown;
}

// The text is walked once and translated into out, which is appended to texts_ only at the end.
// For example, if HT is a variable of the statistics and not a function name, "ht LT 1.5e-2"
// becomes "@A<1.5E-2": "ht" takes slot 0, LT becomes "<", the blank is dropped and the number is
// copied in upper case.
bool R_EquationTranslator::translate(const char* text, const R_FileStatistics& statistics) {
    if (!text) return false;
    std::string src(text);
    r_text::normalizeSpace(src);

    std::string out;
    out.reserve(src.size() * 2 + 1);
    bool valid = true;
    int open = 0, close = 0;
    size_t i = 0;
    while (i < src.size()) {
        char c = src[i];
        if (isOperator(c)) {
            // Source '@' is written as '&' and '#' as "<>", so a '@' in the output only ever comes
            // from a slot reference.
            if (c == '@') {
                out += '&';
            } else if (c == '#') {
                out += "<>";
            } else {
                out += c;
                if (c == '(') ++open;
                if (c == ')') ++close;
            }
            ++i;
        } else if (r_text::isDigit(c)) {
            // A number: digits, '.', an exponent letter and a sign right after it.
            while (i < src.size()) {
                char d = src[i];
                // A sign continues the number only right after e or E, so in "2-3" the '-' ends
                // the number and is read as an operator. src[i - 1] always exists here because the
                // first character of a number is a digit.
                bool exponentSign = (d == '+' || d == '-') && (src[i - 1] == 'e' || src[i - 1] == 'E');
                if (!r_text::isDigit(d) && d != '.' && d != 'e' && d != 'E' && !exponentSign) break;
                out += r_text::toUpperAscii(d);
                ++i;
            }
        } else if (r_text::isNormSpace(c)) {
            ++i;
        } else if (isLetter(c)) {
            size_t start = i;
            // Inside brackets only digits, '-', '.', 'e', 'E' and the closing ']' are taken, so a
            // bracketed argument such as "[2.5]" stays part of the identifier token.
            bool inBracket = false;
            while (i < src.size()) {
                char d = src[i];
                if (!inBracket) {
                    if (!isLetter(d) && d != '_' && d != ':' && d != '[') break;
                    if (d == '[') inBracket = true;
                } else {
                    if (!r_text::isDigit(d) && d != '-' && d != '.' && d != 'e' && d != 'E' && d != ']')
                        break;
                    if (d == ']') inBracket = false;
                }
                ++i;
            }
            // A token that ends with its bracket still open is invalid. The walk goes on either
            // way, because i has already moved past the token.
            if (inBracket ||
                !translateIdentifier(std::string_view(src).substr(start, i - start), statistics, out))
                valid = false;
        } else {
            // Any other character makes the text invalid, but it is still skipped so that the loop
            // ends.
            valid = false;
            ++i;
        }
    }
    // On failure nothing is appended to texts_; slots assigned while walking this text stay in the
    // slot lists.
    if (!valid || open != close || out.empty()) return false;
    texts_.push_back(std::move(out));
    return true;
}

bool R_EquationTranslator::translateIdentifier(std::string_view token, const R_FileStatistics& statistics,
                                               std::string& out) {
    // Keywords are tried before function names and variables, so an identifier spelled like a
    // keyword, for example a variable named OR, is never read as a variable.
    for (const Keyword& k : kKeywords) {
        if (r_text::equalsNoCase(token, k.word)) {
            out += k.out;
            return true;
        }
    }
    if (R_CalcExpression::functionCode(token) > 0) {
        std::string name(token);
        r_text::toUpper(name);
        out += name;
        return true;
    }
    // Only the part before the first ':' has to name a variable of the statistics; the method
    // words after it are checked by assignSlot.
    std::string_view name = token.substr(0, token.find(':'));
    if (statistics.findVar(name) < 0) return false;
    int slot = assignSlot(token);
    if (slot < 0) return false;
    out += '@';
    // Slots 0 to 25 give "@A" to "@Z"; assignSlot never returns a slot above 25.
    out += static_cast<char>('A' + slot);
    return true;
}

// A reference reuses an earlier slot that has the same name and the same method words, compared
// ignoring case, where a ':' in the token matches the blank stored between words. For example, if
// P and Q are method words, "ab:p:q" is stored as name AB with definition "P Q"; a later "AB:P:Q"
// gets the same slot, while a plain "ab" gets a slot of its own with an empty definition.
int R_EquationTranslator::assignSlot(std::string_view token) {
    size_t colon = token.find(':');
    std::string_view name = token.substr(0, colon);
    bool hasMethods = colon != std::string_view::npos;
    std::string_view rest = hasMethods ? token.substr(colon + 1) : std::string_view();

    for (size_t s = 0; s < slotNames_.size(); ++s) {
        if (!r_text::equalsNoCase(slotNames_[s], name)) continue;
        const std::string& def = slotDefinitions_[s];
        if (!hasMethods) {
            if (def.empty()) return static_cast<int>(s);
            continue;
        }
        if (def.size() != rest.size()) continue;
        bool same = true;
        for (size_t k = 0; k < def.size() && same; ++k) {
            char a = def[k], b = r_text::toUpperAscii(rest[k]);
            same = (a == ' ' && b == ':') || a == b;
        }
        if (same) return static_cast<int>(s);
    }
    // A 27th distinct reference fails here, before its words are checked.
    if (getVarCount() >= kMaxSlots) return -1;

    std::string upperName(name);
    r_text::toUpper(upperName);
    std::string def(rest);
    r_text::toUpper(def);
    for (char& c : def)
        if (c == ':') c = ' ';
    R_StringList words(def);
    // Every word must be a known method; one unknown word rejects the reference, and no slot is
    // added.
    for (int w = 0; w < words.getCount(); ++w)
        if (!isMethodWord(words.get(w))) return -1;
    slotNames_.push_back(std::move(upperName));
    slotDefinitions_.push_back(std::move(def));
    return getVarCount() - 1;
}
