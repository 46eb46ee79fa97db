// Test support for the knowledge-base tool: the paths of its fixtures and of
// the bundled knowledge base, fixture variants, and one tool run captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "r_knowledgetool.h"
#include "r_testtemp.h"
#include "r_testdata.h"

namespace kbtool {

inline std::string dataPath(const std::string& name) {
    return testDataPath("tools/" + name);
}

inline std::string bundledXml() { return std::string(PELAM_CONTENT_DIR) + "/advisor.xml"; }
inline std::string bundledBinary() { return std::string(PELAM_CONTENT_DIR) + "/advisor.dat"; }

inline std::string cleanFixture() { return readWholeFile(dataPath("check_clean.xml")); }

// text with the first from after the reference's name element replaced by to
// (both must exist, so a case never tests the unchanged fixture by mistake);
// an empty reference name searches from the start.
inline std::string replacedIn(std::string text, const std::string& refName, const std::string& from,
                              const std::string& to) {
    size_t start = refName.empty() ? 0 : text.find("<name>" + refName + "</name>");
    EXPECT_NE(start, std::string::npos) << refName;
    size_t at = start == std::string::npos ? start : text.find(from, start);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct ToolRun {
    int status = -1;
    std::string out, err;
};

inline ToolRun runTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ToolRun run;
    run.status = R_KnowledgeTool::run(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace kbtool
