// Test support for the table, graph and auxogram blocks of knowledge texts:
// the block fixture knowledge base (tests/data/pages/blocks_kb.xml, with its
// texts), boys measured yearly, and a collector of the debug notes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "r_a_errorreporter.h"
#include "r_date.h"
#include "r_debuglog.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_supertextfactory.h"
#include "r_testdata.h"

namespace blocktest {

inline std::string fixturePath() {
    return testDataPath("pages/blocks_kb.xml");
}

// The fixture, loaded once; a failed load fails the test that asked.
inline const R_File& kb() {
    static R_File* file = [] {
        auto* f = new R_File(&R_SuperTextFactory::instance());
        R_A_ErrorReporter reporter;
        EXPECT_TRUE(f->LoadXML(fixturePath(), &reporter)) << reporter.getText();
        return f;
    }();
    return *file;
}

// A boy seen at 1, 2, 3, ... years on 1 March of 2001, 2002, ...: visit i
// has heights[i], weights[i] and stages[i] where they are given and not
// negative.
inline std::unique_ptr<R_Proband> boy(const std::vector<double>& heights, const std::vector<double>& weights = {},
                                      const std::vector<double>& stages = {}) {
    auto p = std::make_unique<R_Proband>(kb());
    p->setSex(0);
    auto set = [&p](int r, const char* name, const std::vector<double>& values) {
        if (static_cast<size_t>(r) < values.size() && values[static_cast<size_t>(r)] >= 0)
            p->setFollowedValue(r, name, R_Number(values[static_cast<size_t>(r)]));
    };
    for (size_t i = 0; i < heights.size(); ++i) {
        int r = p->addRecord(R_Number(1.0 + static_cast<double>(i)), R_Date(1, 3, 2001 + static_cast<int>(i)));
        set(r, "HEIGHT", heights);
        set(r, "WEIGHT", weights);
        set(r, "STAGE", stages);
    }
    return p;
}

// Keeps the debug notes while it lives.
class NoteCollector : public R_DebugSink {
public:
    NoteCollector() { r_debug::setSink(this); }
    ~NoteCollector() override { r_debug::setSink(nullptr); }
    void note(std::string_view message) override { notes.emplace_back(message); }
    std::vector<std::string> notes;
};

}  // namespace blocktest
