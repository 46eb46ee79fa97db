// R_GraphBlockData: one block of a growth graph: the variable on its y axis
// (shown as values or as SD scores), its priority, the reference data item,
// the plots of the child's values, up to three named targets (slot 0 a single
// target, slots 1 and 2 the ends of a target range) and a display condition.
// A graph text block creates it with its variable, analysis and priority and
// fills it once, from the block's XML text or from the knowledge file's binary
// form; afterwards it is read only.
// Invariant: plot_count equals the number of plot definitions held.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "r_equation.h"
#include "r_graphplotdefinition.h"
#include "r_graphrefdata.h"
#include "r_graphtargetpoint.h"
#include "r_xmlrecipient.h"

class R_File;
class R_InputStream;
class R_OutputStream;
class R_XMLErrorReporter;
class R_XMLTextOutput;

constexpr int R_graphBlockTargetCount = 3;

class R_GraphBlockData : public R_XMLRecipient {
public:
    // analysedSD: 1 when the block shows its variable as SD scores, else 0;
    // priority 1 to 1000 (checked by the caller); var: the variable's index in
    // the knowledge file (precondition "var >= 0").
    R_GraphBlockData(int analysedSD, int priority, int var);
    ~R_GraphBlockData() override;
    R_GraphBlockData(const R_GraphBlockData&) = delete;
    R_GraphBlockData& operator=(const R_GraphBlockData&) = delete;

    // Loads the content of a "block" element (preconditions "textXML" and
    // "!plots": loads once). Element errors go to reporter; false when any
    // element failed or a block not analysed in SD has no reference data.
    bool loadXML(const char* textXML, const R_File& file, R_XMLErrorReporter* reporter);
    // The knowledge file's binary form (ok-flag rule). Counts are bounded by
    // what the stream holds; what was read before a failure stays.
    void readBinary(R_InputStream& in, bool& ok);
    void writeBinary(R_OutputStream& out) const;
    // The block's content elements (condition, refdata, plots, targets).
    void writeXML(R_XMLTextOutput& out, const R_File& file) const;

    // Problems that make the block name nothing in file: its variable, the
    // variables of its equations, a growth reference for its variable. Each is
    // one line beginning with where; none for a sound block.
    void check(const R_File& file, const std::string& where, std::vector<std::string>& lines) const;

    int getPriority() const { return priority; }
    int getAnalysed() const { return analysedSD; }
    bool isAnalysedInSD() const { return analysedSD == 1; }
    int getVar() const { return var; }
    const R_GraphRefData& getRefData() const { return refData; }
    bool isCondition() const { return condition->IsOk(); }
    const R_Equation& getCondition() const { return *condition; }
    // precondition "index >= 0 && index < R_graphBlockTargetCount"
    const R_GraphTargetPoint& getTarget(int index) const;
    int getPlotCount() const { return static_cast<int>(plots.size()); }
    // precondition "index >= 0 && index < plot_count.get()"
    const R_GraphPlotDefinition& getPlot(int index) const;

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

private:
    const char* processCondition(const R_XMLParameters& params);
    const char* processTargetRange(const R_XMLParameters& params);

    std::array<R_GraphTargetPoint, R_graphBlockTargetCount> targets;
    R_GraphRefData refData;
    std::vector<std::unique_ptr<R_GraphPlotDefinition>> plots;
    bool plotsCreated = false;
    const R_File* file = nullptr;
    std::unique_ptr<R_Equation> condition;
    int priority;
    int analysedSD;
    int var;
};
