// R_EquationTranslator: turns the source form of a formula (identifiers in any
// letter case, keywords, blanks) into the compact translated form that the
// calculation expression evaluates: upper case, no blanks, one- or two-character
// operators, variable references replaced by slots "@A".."@Z" and the context
// placeholders "$M", "$F", "$A", "$I". One translator serves one equation load;
// the slots it assigns are shared by all the texts it translates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class R_FileStatistics;

class R_EquationTranslator {
public:
    // The slot alphabet A to Z; the calculation expression has the same limit.
    static constexpr int kMaxSlots = 26;

    // Translates one source text and appends the result to the list. False for
    // a missing text, an invalid token, unbalanced parentheses, an empty result,
    // an unknown variable or method name, or a 27th distinct variable reference.
    bool translate(const char* text, const R_FileStatistics& statistics);

    int getVarCount() const { return static_cast<int>(slotNames_.size()); }
    // precondition "index >= 0 && index < var_count"
    const std::string& getSlotName(int index) const;
    const std::string& getSlotDefinition(int index) const;
    int getEqCount() const { return static_cast<int>(texts_.size()); }
    // precondition "index >= 0 && index < eq_count"
    const std::string& getText(int index) const;

    // Whether word (upper case) begins with a whole method name followed by
    // nothing or by its bracketed argument.
    static bool isMethodWord(std::string_view word);

private:
    // Slot of the reference token (name or name:methods); -1 when it fails.
    int assignSlot(std::string_view token);
    bool translateIdentifier(std::string_view token, const R_FileStatistics& statistics, std::string& out);

    std::vector<std::string> slotNames_;
    std::vector<std::string> slotDefinitions_;
    std::vector<std::string> texts_;
};
