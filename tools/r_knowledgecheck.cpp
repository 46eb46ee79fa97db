// R_KnowledgeCheck (see r_knowledgecheck.h): the three checks over a loaded
// knowledge file, each writing its problems as lines in file order.
#include "r_knowledgecheck.h"

#include <algorithm>
#include <string_view>

#include "r_assert.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_number.h"
#include "r_refdata.h"
#include "r_reference.h"
#include "r_variable.h"
#include "r_xyvar.h"
#include "r_calcvaluemethod.h"
#include "r_stringlist.h"

namespace {

const char* const kSexNames[2] = {"boys", "girls"};

std::string quoted(const R_String& name) { return "\"" + name.str() + "\""; }

std::string numberText(double x) { return R_Number(x).format(); }

// "x AGE, y HEIGHT", "anamnestic BIRTH_WEIGHT" or "none".
std::string describeXY(const R_XYVar& xy, const R_FileStatistics& stats) {
    if (xy.getA() >= 0) return std::string("anamnestic ") + stats.getVarId(xy.getA());
    if (xy.getX() >= 0 && xy.getY() >= 0)
        return std::string("x ") + stats.getVarId(xy.getX()) + ", y " + stats.getVarId(xy.getY());
    return "none";
}

// Whether a slot definition (blank-separated method words, each perhaps with a
// bracketed argument) holds a method that converts through the references.
bool asksForReference(std::string_view definition) {
    R_StringList words(definition);
    for (int i = 0; i < words.getCount(); ++i) {
        int method = R_CalcValueMethod::Parse(words.get(i));
        if (method == R_CalcValueMethod::kSD || method == R_CalcValueMethod::kP ||
            method == R_CalcValueMethod::kValByP)
            return true;
    }
    return false;
}

// Per variable index: whether an equation of the file evaluates its SD score
// or percentile. The file's equations are the methods of calculated variables.
std::vector<bool> evaluatedVariables(const R_File& file) {
    int count = file.getStatistics().getVarCount();
    std::vector<bool> evaluated(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        const R_Variable& v = file.getVariable(i);
        if (!v.isCalculated()) continue;
        const R_Equation& eq = v.getMethods();
        for (int slot = 0; slot < eq.VariableCount(); ++slot) {
            int id = eq.VariableId(slot);
            if (id >= 0 && id < count && asksForReference(eq.Definition(slot).str()))
                evaluated[static_cast<size_t>(id)] = true;
        }
    }
    return evaluated;
}

bool needsReference(const R_Variable& v, bool evaluated) {
    if (evaluated) return true;
    if (!v.isFollowed() || v.isAge() || v.isIndex()) return false;
    if (v.isMeasured()) return v.isReal() && !v.isList();
    return v.isCalculated() && v.isYOfXYRef();
}

void checkReferenceVariables(const R_File& file, std::vector<std::string>& lines) {
    const R_FileStatistics& stats = file.getStatistics();
    for (int r = 0; r < stats.getRefCount(); ++r) {
        const R_Reference& ref = file.getReference(r);
        const R_XYVar& xy = ref.getXYVar();
        bool used = false;
        for (int v = 0; v < stats.getVarCount() && !used && xy.isDefined(); ++v)
            used = file.getVariable(v).getXYRef().equals(xy);
        if (!used)
            lines.push_back("reference " + quoted(ref.getName()) + ": its variables (" +
                            describeXY(xy, stats) + ") match no variable's x/y reference");
    }
}

void checkVariableCoverage(const R_File& file, std::vector<std::string>& lines) {
    const R_FileStatistics& stats = file.getStatistics();
    std::vector<bool> evaluated = evaluatedVariables(file);
    for (int i = 0; i < stats.getVarCount(); ++i) {
        const R_Variable& v = file.getVariable(i);
        if (!needsReference(v, evaluated[static_cast<size_t>(i)])) continue;
        std::string head = std::string("variable ") + stats.getVarId(i) + ": ";
        const R_XYVar& xy = v.getXYRef();
        if (!xy.isDefined()) {
            lines.push_back(head + "it has no x/y reference, so no growth reference covers it");
            continue;
        }
        for (int sex = 0; sex < 2; ++sex) {
            if (!v.isOfSex(sex)) continue;
            bool covered = false;
            for (int r = 0; r < stats.getRefCount() && !covered; ++r) {
                const R_Reference& ref = file.getReference(r);
                covered = ref.isOfSex(sex) && ref.getXYVar().equals(xy);
            }
            if (!covered)
                lines.push_back(head + "no growth reference for " + kSexNames[sex] + " covers it (" +
                                describeXY(xy, stats) + ")");
        }
    }
}

void checkAgeCoverage(const R_File& file, std::vector<std::string>& lines) {
    const R_FileStatistics& stats = file.getStatistics();
    int age = file.getAgeVariableIndex();
    for (int r = 0; r < stats.getRefCount(); ++r) {
        const R_Reference& ref = file.getReference(r);
        if (ref.getXYVar().getA() >= 0 || ref.getXYVar().getX() != age) continue;
        std::string head = "reference " + quoted(ref.getName()) + ": ";
        const R_RefData& data = ref.getData();
        // Lines are interpolated between any two of them, so only the ends
        // matter; the file need not list them in order. A binary file may
        // hold undefined x values, which no lookup ever finds.
        std::vector<double> xs;
        for (int k = 0; data.isFollowed() && k < data.getXCount(); ++k)
            if (data.getX(k).isDefined()) xs.push_back(data.getX(k).get());
        if (xs.size() < 2) {
            lines.push_back(head + "it has fewer than two lines by age, so it gives no SD score at any age");
            continue;
        }
        double first = *std::min_element(xs.begin(), xs.end());
        double last = *std::max_element(xs.begin(), xs.end());
        std::string lineRange = numberText(first) + " to " + numberText(last);
        const R_Interval& range = ref.getAge();
        if (!range.getMin().isDefined() || !range.getMax().isDefined()) {
            lines.push_back(head + "its age range is unbounded, but its lines cover only ages " + lineRange);
        } else if (first > range.getMin().get() || last < range.getMax().get()) {
            lines.push_back(head + "its lines cover ages " + lineRange + ", not its whole age range " +
                            numberText(range.getMin().get()) + " to " + numberText(range.getMax().get()));
        }
    }
}

}  // namespace

std::vector<std::string> R_KnowledgeCheck::run(const R_File& file) {
    R_REQUIRE(file.isOk(), "file.isOk()");
    std::vector<std::string> lines;
    checkReferenceVariables(file, lines);
    checkVariableCoverage(file, lines);
    checkAgeCoverage(file, lines);
    return lines;
}
