// Helpers of the graph tests: the fixture knowledge base
// (tests/data/graphs/graph_kb.xml), children built from rows, an output
// device that records every picture operation with fixed metrics, and a graph
// built step by step as the graph text block builds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "r_a_errorreporter.h"
#include "r_date.h"
#include "r_file.h"
#include "r_graphblockdata.h"
#include "r_graphcalculator.h"
#include "r_graphcontainer.h"
#include "r_graphlayout.h"
#include "r_graphpainter.h"
#include "r_graphreference.h"
#include "r_outputinterface.h"
#include "r_proband.h"

namespace graphtest {

inline std::string dataPath(const std::string& name) {
    const char* root = std::getenv("PELAM_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/graphs/" + name;
}

// The fixture knowledge base, loaded once.
inline const R_File& kb() {
    static R_File* file = [] {
        auto* f = new R_File();
        R_A_ErrorReporter reporter;
        EXPECT_TRUE(f->LoadXML(dataPath("graph_kb.xml"), &reporter)) << reporter.getText();
        return f;
    }();
    return *file;
}

inline int var(const char* id) { return kb().getStatistics().findVar(id); }

struct Visit {
    double age;
    const char* variable;
    double value;
};

// A child of sex (0 boy, 1 girl, 2 unknown) with the given values.
inline std::unique_ptr<R_Proband> child(int sex, const std::vector<Visit>& visits = {}) {
    auto p = std::make_unique<R_Proband>(kb());
    p->setSex(sex);
    for (const Visit& v : visits) {
        int r = p->addRecord(R_Number(v.age), R_Date());
        p->setFollowedValue(r, v.variable, R_Number(v.value));
    }
    return p;
}

// Text metrics of the raster output: 8 pixels per character, 10 high.
class RecordingOutput : public R_OutputInterface {
public:
    int horizontal[5] = {512, 10, 8, 16, 3};
    int vertical[3] = {8, 2, 6};
    int textHeight = 10;
    int charWidth = 8;
    std::string sdAppend;
    std::vector<std::string> ops;

    void DocumentBegin() override {}
    void DocumentEnd() override {}
    void BlockBegin(int) override {}
    void BlockEnd() override {}
    void ParagraphBegin() override {}
    void ParagraphEnd() override {}
    void TextChar(int, char) override {}
    void FontSwitch(int) override {}
    void Anchor(const char*, bool) override {}
    void NumericResult(const char*) override {}
    void Header(int, const char*) override {}
    void HRule() override {}
    void TableBegin(int, int, int) override {}
    void TableEnd(int) override {}
    void RowBegin(int, int) override {}
    void RowEnd(int, int) override {}
    void CellBegin(int, int, int) override {}
    void CellEnd(int, int, int) override {}
    void SeparatorCell(int, int, int) override {}
    int InvertedColumnCount() override { return 6; }
    void InvertedBetween() override {}
    void CellData(int, int, const char*) override {}
    void Image(const char*) override {}
    bool GraphInSD() override { return false; }
    int HorizontalMetric(int kind) override { return kind >= 0 && kind < 5 ? horizontal[kind] : 0; }
    int VerticalMetric(int kind) override { return kind >= 0 && kind < 3 ? vertical[kind] : 0; }
    const char* DateFormat() override { return "%d.%m.%Y"; }
    const char* SDAppend(int) override { return sdAppend.c_str(); }
    int TextHeight(int) override { return textHeight; }
    int TextWidth(int, const char* text) override {
        return charWidth * static_cast<int>(std::string_view(text ? text : "").size());
    }

    void PictureBegin(int kind, const char* caption, int w, int h) override {
        log("PictureBegin", {kind, w, h}, caption);
    }
    void PictureEnd(int kind, const char* caption) override { log("PictureEnd", {kind}, caption); }
    void DrawText(int x, int y, int va, int ha, int kind, const char* text) override {
        log("DrawText", {x, y, va, ha, kind}, text);
    }
    void FillRectangle(int x1, int y1, int x2, int y2, int kind, int a) override {
        log("FillRectangle", {x1, y1, x2, y2, kind, a});
    }
    void FrameRectangle(int x1, int y1, int x2, int y2, int flag, int a) override {
        log("FrameRectangle", {x1, y1, x2, y2, flag, a});
    }
    void RasterLine(int x1, int y1, int x2, int y2, int style) override {
        log("RasterLine", {x1, y1, x2, y2, style});
    }
    void RefLine(int x1, int y1, int x2, int y2, int other) override { log("RefLine", {x1, y1, x2, y2, other}); }
    void FillBand(int x1, int t1, int b1, int x2, int t2, int b2, int kind) override {
        log("FillBand", {x1, t1, b1, x2, t2, b2, kind});
    }
    void SetClip(int x1, int y1, int x2, int y2) override { log("SetClip", {x1, y1, x2, y2}); }
    void ErrorBar(int x, int y1, int y2, int mode) override { log("ErrorBar", {x, y1, y2, mode}); }
    void DataLine(int x1, int y1, int x2, int y2, int which) override { log("DataLine", {x1, y1, x2, y2, which}); }
    void Arrow(int x1, int y1, int x2, int y2, int which) override { log("Arrow", {x1, y1, x2, y2, which}); }
    void Marker(int x, int y, int which, int small) override { log("Marker", {x, y, which, small}); }

    // The operations whose name is name, each as "a b c ..." (text after "|").
    std::vector<std::string> named(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& op : ops)
            if (op.compare(0, name.size() + 1, name + " ") == 0) out.push_back(op.substr(name.size() + 1));
        return out;
    }

private:
    void log(const char* name, std::initializer_list<int> args, const char* text = nullptr) {
        std::string s = name;
        for (int a : args) s += " " + std::to_string(a);
        if (text) s += std::string(" |") + text;
        ops.push_back(s);
    }
};

struct BlockSpec {
    const char* var;
    int analysedSD;
    int priority;
    std::string xml;
};

// A block loaded from its XML; a failed load fails the test.
inline std::unique_ptr<R_GraphBlockData> block(const BlockSpec& spec) {
    auto b = std::make_unique<R_GraphBlockData>(spec.analysedSD, spec.priority, var(spec.var));
    R_A_ErrorReporter reporter;
    EXPECT_TRUE(b->loadXML(spec.xml.c_str(), kb(), &reporter)) << spec.xml << "\n" << reporter.getText();
    return b;
}

// The usual height block: shown reference data, heights connected.
inline std::string heightBlockXml(const std::string& extra = "") {
    return "<refdata show=\"yes\"/><plot method=\"HEIGHT\" connect=\"yes\"/>" + extra;
}

// A graph built as the graph text block builds it; each step stops at the
// first failure and tells how far it got.
struct Graph {
    std::vector<std::unique_ptr<R_GraphBlockData>> blocks;
    std::unique_ptr<R_GraphContainer> container;
    std::unique_ptr<R_GraphCalculator> calc;
    std::unique_ptr<R_GraphReference> ref;
    R_GraphLayout layout;

    Graph(const std::vector<BlockSpec>& specs, const R_Proband& proband) {
        for (const BlockSpec& s : specs) blocks.push_back(block(s));
        container = std::make_unique<R_GraphContainer>(static_cast<int>(blocks.size()));
        for (const auto& b : blocks) container->add(b.get());
        container->finish();
        calc = std::make_unique<R_GraphCalculator>(kb(), proband, R_Number(), *container);
        if (calc->ok()) ref = std::make_unique<R_GraphReference>(*container, *calc, kb(), proband);
    }
    bool referenceOk() const { return ref && ref->ok(); }
    // Sets up the layout with the percentile lines; true when it is ok.
    bool lay(R_OutputInterface& output) {
        if (!referenceOk()) return false;
        layout.setup(*container, *ref, *calc, kb().getGraphLines().getFormat(0), output);
        return layout.ok();
    }
    void draw(R_OutputInterface& output, const char* caption = "Graph") {
        R_GraphPainter painter(*container, *ref, *calc, layout, kb().getGraphLines().getFormat(0), output);
        painter.draw(caption);
    }
};

}  // namespace graphtest
