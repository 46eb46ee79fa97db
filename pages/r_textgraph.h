// R_TextGraph: a growth graph block of a knowledge text: a caption and graph
// blocks (R_GraphBlockData) stacked on one x axis, drawn for the page's
// proband as one picture by the graph engine (container, calculator, axis
// reference, layout, painter).
// Invariant: the block list is filled once (parseBody or readBinary); every
// block's priority lies in 1..1000 and its variable index is above 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "r_graphblockdata.h"
#include "r_string.h"
#include "r_text.h"
#include "r_xmlrecipient.h"

class R_TextGraph : public R_Text, public R_XMLRecipient {
public:
    static constexpr int kMinPriority = 1;
    static constexpr int kMaxPriority = 1000;

    R_TextGraph() : R_Text(kGraph) {}
    ~R_TextGraph() override;

    // The content: a "caption" and "block" elements (attributes "var",
    // "analysed", "priority"; the block's own elements inside).
    void parseBody(const std::string& text, const R_File& file, R_XMLErrorReporter* reporter) override;
    // Caption, block count, then per block its variable, analysed flag and
    // priority and its own data. A count of 0 or less or beyond what the
    // stream holds, a variable below 1, a flag other than 0 or 1 or a
    // priority outside 1..1000 clear ok.
    void readBinary(R_InputStream& in, bool& ok) override;
    void writeBody(R_XMLTextOutput& out, const R_File& file) const override;
    void writeBinary(R_OutputStream& out) const override;
    int layoutKind() const override { return 4; }
    char typeTag() const override { return '6'; }
    const char* elementName() const override { return "graph"; }
    bool isEmptyElement() const override { return false; }
    // Draws the graph of the blocks whose conditions hold when the engine can
    // compute and lay it out; returns true. What stops it is noted in the
    // debug log.
    bool render(const R_File& file, const R_Proband& proband, const R_Number& age,
                R_OutputInterface& output) const override;

    const char* process(int code, const std::string& text, const R_XMLParameters& params) override;

    const R_String& getCaption() const { return caption; }
    int getBlockCount() const { return static_cast<int>(blocks.size()); }
    const R_GraphBlockData& getBlock(int index) const;

private:
    const char* processBlock(const std::string& text, const R_XMLParameters& params);

    std::vector<std::unique_ptr<R_GraphBlockData>> blocks;
    bool loaded = false;
    R_String caption;
    // Only while parseBody runs.
    const R_File* STATS = nullptr;
    R_XMLErrorReporter* REPORTER = nullptr;
};
