// Test helpers for knowledge-file tests: the minimal knowledge base fixture,
// variants of its text written to temporary files, and loading them.
#pragma once

#include <gtest/gtest.h>

#include "r_testtemp.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "r_a_errorreporter.h"
#include "r_file.h"
#include "r_testdata.h"

namespace kbtest {

inline std::string dataPath(const std::string& name) {
    return testDataPath("knowledge/" + name);
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A temporary file name of its own for the running test (tests run in
// parallel), in a folder of the test process that is removed when it ends.
inline std::string tempPath(const std::string& name) {
    static R_TestTempDir folder;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return folder.file(std::string(info ? info->name() : "") + "_" + name);
}

inline std::string minimalXml() { return readWholeFile(dataPath("minimal.xml")); }

// The fixture text with the first occurrence of from replaced by to (which
// must exist, so that a case never tests the unchanged fixture by mistake).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

inline std::string variant(const std::string& from, const std::string& to) {
    return replaced(minimalXml(), from, to);
}

// The fixture without the var element whose id is written exactly as id.
inline std::string withoutVariable(const std::string& id) {
    std::string text = minimalXml();
    size_t idAt = text.find("<id>" + id + "</id>");
    EXPECT_NE(idAt, std::string::npos) << id;
    size_t begin = text.rfind("<var>", idAt);
    size_t end = text.find("</var>", idAt) + 6;
    text.erase(begin, end - begin);
    return text;
}

// The fixture without the first element of that name.
inline std::string withoutElement(const std::string& name) {
    std::string text = minimalXml();
    size_t begin = text.find("<" + name + ">");
    size_t end = text.find("</" + name + ">");
    EXPECT_NE(begin, std::string::npos) << name;
    text.erase(begin, end + name.size() + 3 - begin);
    return text;
}

// Loads XML text through a temporary file; messages are collected in errors.
inline bool loadXmlText(R_File& file, const std::string& text, std::string* errors = nullptr,
                        const std::string& name = "load.xml") {
    std::string path = tempPath(name);
    writeFile(path, text);
    R_A_ErrorReporter reporter;
    bool ok = file.LoadXML(path, &reporter);
    if (errors) *errors = reporter.getText();
    return ok;
}

}  // namespace kbtest
