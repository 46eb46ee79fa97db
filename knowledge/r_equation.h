// R_Equation: the knowledge base's unit of computation, an ordered list of
// condition and method pairs over named variables (or one single method). It
// holds the translated texts, and per variable slot the variable's index in the
// file statistics and the slot's method words.
// Invariants: the three arrays are created once, by the one load the object
// gets (XML, text or binary); afterwards the equation is read-only. IsOk()
// false means it must not be evaluated.
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "r_integer.h"
#include "r_string.h"
#include "r_xmlrecipient.h"

class R_EquationTranslator;
class R_FileStatistics;
class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLTextOutput;

class R_Equation : public R_XMLRecipient {
public:
    static constexpr int kTypeCode = 6;

    R_Equation();
    ~R_Equation() override;
    R_Equation(const R_Equation&) = delete;
    R_Equation& operator=(const R_Equation&) = delete;

    // Differs for every equation object and every load of one in this run,
    // so results computed for an equation may be kept under it.
    uint64_t stamp() const { return stamp_; }

    // The condition/method form: a sequence of "compute" elements, each with an
    // optional condition in "if" (missing: ALL) and the method as its text
    // (precondition "textXML"). Messages go to reporter.
    bool LoadXML(const char* textXML, const R_FileStatistics& statistics, R_XMLErrorReporter* reporter);
    // Writes the pairs back as "compute" elements (precondition: loaded).
    void WriteXML(R_XMLTextOutput& out, const R_FileStatistics& statistics) const;

    // The single-method form: translates one source text with no condition
    // (precondition "text"). False when the text does not translate or names a
    // variable that the statistics do not know.
    bool LoadText(const char* text, const R_FileStatistics& statistics);

    // Tagged binary form. ReadBinary follows the ok-flag rule; it also fails on
    // a slot count outside 0..26 and on a method count below 1.
    void ReadBinary(R_InputStream& in, bool& ok);
    void WriteBinary(R_OutputStream& out) const;

    // The source form of translated text index into out (precondition
    // "index >= 0 && index < method_count.get()"). False, with whatever was
    // built so far in out, when a slot or placeholder is invalid or nothing
    // was written.
    bool Expand(int index, std::string& out, const R_FileStatistics& statistics) const;
    // Expand of entry 0; out is empty when that fails.
    void ExpandFirst(std::string& out, const R_FileStatistics& statistics) const;

    int VariableCount() const { return var_count.get(); }
    int VariableId(int index) const;
    const R_String& Definition(int index) const;
    int MethodCount() const { return method_count.get(); }
    const R_String& Method(int index) const;
    bool IsOk() const { return ok; }

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

    // Whether every slot refers to a variable index below varCount.
    bool refersWithin(int varCount) const;

private:
    void touch();
    void createArrays(int vars, int meths);
    // Takes the translator's slots and texts; false when a slot name is not
    // among the statistics' variables (that slot stays -1).
    bool Resolve(const R_EquationTranslator& tr, const R_FileStatistics& statistics);

    R_Integer var_count;
    R_Integer method_count;
    std::vector<R_String> definitions;
    std::vector<R_String> methods;
    std::vector<R_Integer> variables;
    bool arrays = false;
    std::unique_ptr<R_EquationTranslator> translator;
    const R_FileStatistics* stats = nullptr;
    bool ok = false;
    uint64_t stamp_ = 0;
};
