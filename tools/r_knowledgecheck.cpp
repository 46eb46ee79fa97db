// R_KnowledgeCheck (see r_knowledgecheck.h): the five checks over a loaded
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
#include "r_supertext.h"
#include "r_tablecolumn.h"
#include "r_textauxogram.h"
#include "r_textgraph.h"
#include "r_texttable.h"

namespace {

// Indexed by the sex numbers 0 and 1 that the coverage loop passes to isOfSex.
const char* const kSexNames[2] = {"boys", "girls"};

std::string quoted(const R_String& name) { return "\"" + name.str() + "\""; }

// Numbers in messages use R_Number's own format.
std::string numberText(double x) { return R_Number(x).format(); }

// "x AGE, y HEIGHT", "anamnestic BIRTH_WEIGHT" or "none".
std::string describeXY(const R_XYVar& xy, const R_FileStatistics& stats) {
    // An anamnestic index wins when set. Otherwise both x and y are needed, so an x without a y
    // gives "none".
    if (xy.getA() >= 0) return std::string("anamnestic ") + stats.getVarId(xy.getA());
    if (xy.getX() >= 0 && xy.getY() >= 0)
        return std::string("x ") + stats.getVarId(xy.getX()) + ", y " + stats.getVarId(xy.getY());
    return "none";
}

// Whether a slot definition (blank-separated method words, each perhaps with a
// bracketed argument) holds a method that converts through the references.
bool asksForReference(std::string_view definition) {
    // Each word is parsed alone; the first SD-score, percentile or value-by-percentile method ends
    // the search.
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
    // Only calculated variables carry equations. A slot whose id falls outside the file's
    // variables is skipped, and the variable the slot names is marked, not the variable that holds
    // the equation.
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

// A variable named by such an equation always needs a reference. Otherwise it must be followed,
// and must not be the age or an index. A measured variable then needs one only if it is real and
// not a list, and a calculated one only if it is the y of an x/y reference.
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
        // The search stops at the first variable whose x/y reference equals the reference's. An
        // undefined x/y is never searched, so its reference is always reported.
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
        // A variable with no x/y gives one line in total, not one per sex.
        if (!xy.isDefined()) {
            lines.push_back(head + "it has no x/y reference, so no growth reference covers it");
            continue;
        }
        // Each sex the variable belongs to is checked alone, so a variable of both sexes can give
        // two lines.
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
        // Only references whose x is the file's age variable are checked; any with an anamnestic
        // index are skipped.
        if (ref.getXYVar().getA() >= 0 || ref.getXYVar().getX() != age) continue;
        std::string head = "reference " + quoted(ref.getName()) + ": ";
        const R_RefData& data = ref.getData();
        // Lines are interpolated between any two of them, so only the ends
        // matter; the file need not list them in order. A binary file may
        // hold undefined x values, which no lookup ever finds.
        std::vector<double> xs;
        // Data that are not followed add no x and so fall under the fewer-than-two case.
        for (int k = 0; data.isFollowed() && k < data.getXCount(); ++k)
            if (data.getX(k).isDefined()) xs.push_back(data.getX(k).get());
        if (xs.size() < 2) {
            lines.push_back(head + "it has fewer than two lines by age, so it gives no SD score at any age");
            continue;
        }
        // For example, lines at 5, 0 and 18 give 0 to 18; an age range of 0 to 19 is then
        // reported, because 18 is below 19.
        double first = *std::min_element(xs.begin(), xs.end());
        double last = *std::max_element(xs.begin(), xs.end());
        std::string lineRange = numberText(first) + " to " + numberText(last);
        const R_Interval& range = ref.getAge();
        // A missing bound counts as unbounded and is always reported, however wide the lines are.
        if (!range.getMin().isDefined() || !range.getMax().isDefined()) {
            lines.push_back(head + "its age range is unbounded, but its lines cover only ages " + lineRange);
        } else if (first > range.getMin().get() || last < range.getMax().get()) {
            lines.push_back(head + "its lines cover ages " + lineRange + ", not its whole age range " +
                            numberText(range.getMin().get()) + " to " + numberText(range.getMax().get()));
        }
    }
}

// A loaded equation that names a variable beyond the file's (only a binary
// file can hold one).
bool namesNothing(const R_Equation& eq, const R_File& file) {
    // Only an equation that loaded is checked here; one that did not load is reported by the
    // callers' own checks.
    return eq.IsOk() && !eq.refersWithin(file.getStatistics().getVarCount());
}

void checkTable(const R_TextTable& table, const R_File& file, const std::string& where,
                std::vector<std::string>& lines) {
    // The selector is checked once per table, before its columns.
    if (namesNothing(table.getSelector(), file))
        lines.push_back(where + ": its row selector names a variable that does not exist");
    for (int c = 0; c < table.getColumnCount(); ++c) {
        const R_TableColumn& column = table.getColumn(c);
        std::string head = where + ", column " + std::to_string(c + 1) + ": ";
        // Columns are numbered from 1 in messages. Columns that are not computed get no lines.
        if (!column.isComputed()) continue;
        if (!column.IsOk()) {
            lines.push_back(head + "it has no method");
        } else if (namesNothing(column, file)) {
            lines.push_back(head + "its method names a variable that does not exist");
        }
        // This check stands apart from the method checks above, so one column can give two lines.
        if (column.getKind() == R_TableColumn::kListKind && column.listVariable(file) < 0)
            lines.push_back(head + "its format \"" + column.getFormat().str() + "\" names no followed list variable");
    }
}

void checkAuxogram(const R_TextAuxogram& auxogram, const R_File& file, const std::string& where,
                   std::vector<std::string>& lines) {
    int count = file.getStatistics().getVarCount();
    for (int l = 0; l < auxogram.getLineCount(); ++l) {
        const R_AuxogramLine& line = auxogram.getLine(l);
        std::string head = where + ", line " + std::to_string(l + 1) + ": ";
        // The three checks exclude each other: the first that fails is the only line for that line
        // of the auxogram.
        if (!line.ok()) {
            lines.push_back(head + "it has no variable or no method");
        } else if (line.getVarIndex() >= count) {
            lines.push_back(head + "its variable (index " + std::to_string(line.getVarIndex()) + ") names no variable");
        } else if (namesNothing(line.getEquation(), file)) {
            lines.push_back(head + "its method names a variable that does not exist");
        }
    }
}

void checkTextBlocks(const R_File& file, std::vector<std::string>& lines) {
    for (int t = 0; t < file.getStatistics().getTextCount(); ++t) {
        // Only texts that R_SuperText::of returns are checked; the kind of each block is found by
        // dynamic_cast, and graph blocks write their own lines.
        const R_SuperText* text = R_SuperText::of(file.getText(t));
        if (!text) continue;
        for (int b = 0; b < text->blockCount(); ++b) {
            const R_Text& block = text->block(b);
            std::string where = "text " + text->Id().str() + ", block " + std::to_string(b + 1);
            if (const auto* table = dynamic_cast<const R_TextTable*>(&block)) {
                checkTable(*table, file, where + " (table)", lines);
            } else if (const auto* auxogram = dynamic_cast<const R_TextAuxogram*>(&block)) {
                checkAuxogram(*auxogram, file, where + " (auxogram)", lines);
            } else if (const auto* graph = dynamic_cast<const R_TextGraph*>(&block)) {
                for (int g = 0; g < graph->getBlockCount(); ++g)
                    graph->getBlock(g).check(file, where + " (graph), graph block " + std::to_string(g + 1), lines);
            }
        }
    }
}

// Whether LMS data give a value at -3 and +3 SD on the line at x (undefined
// x: the anamnestic line).
bool hasThreeSdValues(const R_RefData& data, const R_Number& x) {
    // Both -3 and +3 must give a defined value; the first undefined one returns false.
    for (double z : {-3.0, 3.0}) {
        R_Number value;
        if (x.isDefined())
            data.followedValueAtSd(value, R_Number(z), x);
        else
            data.anamnesticValueAtSd(value, R_Number(z));
        if (!value.isDefined()) return false;
    }
    return true;
}

void checkLmsLines(const R_File& file, std::vector<std::string>& lines) {
    for (int r = 0; r < file.getStatistics().getRefCount(); ++r) {
        const R_Reference& ref = file.getReference(r);
        const R_RefData& data = ref.getData();
        if (data.getType() != R_RefDataLine::kTypeLms) continue;
        std::string head = "reference " + quoted(ref.getName()) + ": ";
        // Anamnestic LMS data have one line, checked at an undefined x.
        if (data.isAnamnestic()) {
            if (!hasThreeSdValues(data, R_Number()))
                lines.push_back(head + "its LMS line gives no value at -3 or +3 SD");
            continue;
        }
        // Only the first x whose line fails is reported, so each reference gives at most one such
        // line.
        for (int k = 0; data.isFollowed() && k < data.getXCount(); ++k) {
            const R_Number& x = data.getX(k);
            if (x.isDefined() && !hasThreeSdValues(data, x)) {
                lines.push_back(head + "its LMS line at x " + numberText(x.get()) +
                                " gives no value at -3 or +3 SD");
                break;
            }
        }
    }
}

}  // namespace

std::vector<std::string> R_KnowledgeCheck::run(const R_File& file) {
    // The file must have loaded. The order of these calls fixes the order of the groups of lines
    // in the result.
    R_REQUIRE(file.isOk(), "file.isOk()");
    std::vector<std::string> lines;
    checkReferenceVariables(file, lines);
    checkVariableCoverage(file, lines);
    checkAgeCoverage(file, lines);
    checkTextBlocks(file, lines);
    checkLmsLines(file, lines);
    return lines;
}
