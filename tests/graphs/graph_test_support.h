// Helpers of the graph tests: the fixture knowledge base
// (tests/data/graphs/graph_kb.xml), children built from rows, and a graph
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
#include "graph_output.h"
#include "r_proband.h"
#include "r_testdata.h"

namespace graphtest {

inline std::string dataPath(const std::string& name) {
    return testDataPath("graphs/" + name);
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
