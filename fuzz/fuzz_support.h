// Helpers shared by the fuzz targets: the test fixtures' folder, knowledge
// bases loaded once per process, and a temporary file per process for the
// readers that only take a file name.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "r_a_errorreporter.h"
#include "r_a_output.h"
#include "r_calcresults.h"
#include "r_date.h"
#include "r_equation.h"
#include "r_file.h"
#include "r_pathutil.h"
#include "r_proband.h"
#include "r_supertextfactory.h"

namespace fuzz {

// A page sink that drops the page and the errors.
class DroppedPage : public R_A_Output {
public:
    void error(int, const char*) override {}
    void begin() override {}
    void putChar(char) override {}
    void end() override {}
    // A picture of the page is removed at once.
    void addTempFile(std::string_view name) override { std::remove(std::string(name).c_str()); }
};

// A file of the test fixtures (tests/data/<name>).
inline std::string dataPath(const std::string& name) { return std::string(PELAM_TEST_DATA) + "/" + name; }

// A knowledge base of the fixtures, loaded on first use; aborts when the
// fixture does not load, so that a target never fuzzes an empty base.
inline const R_File& knowledgeBase(const std::string& name) {
    static std::map<std::string, std::unique_ptr<R_File>> loaded;
    std::unique_ptr<R_File>& file = loaded[name];
    if (!file) {
        file = std::make_unique<R_File>(&R_SuperTextFactory::instance());
        R_A_ErrorReporter reporter;
        if (!file->LoadXML(dataPath("knowledge/" + name), &reporter)) std::abort();
    }
    return *file;
}

// Writes the bytes to this process's temporary file of that name (in
// $PELAM_FUZZ_TMP, else /dev/shm or /tmp); returns its path.
inline std::string tempFile(const std::string& name, const uint8_t* data, size_t size) {
    static const char* folder = std::getenv("PELAM_FUZZ_TMP");
    static const std::string dir = folder ? folder : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = dir + "/pelam-fuzz-" + std::to_string(::getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// This process's temporary folder of that name, created; its path ends in '/'.
inline std::string tempFolder(const std::string& name) {
    std::string path = tempFile(name, nullptr, 0);
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    return path + "/";
}

inline std::string readFile(const std::string& path) {
    std::string text;
    readWholeFile(path, text);
    return text;
}

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Uses a knowledge base as the program would: a boy with two visits is
// evaluated for every variable, raw, as SD score and as percentile.
inline void evaluateAll(const R_File& kb) {
    R_Proband child(kb);
    child.setSex(0);
    child.setDOB(R_Date(1, 1, 2000));
    for (double age : {0.5, 3.0}) {
        int r = child.addRecord(R_Number(age), R_Date());
        for (int i = 0; r >= 0 && i < kb.getFollowedVars().getCount(); ++i)
            child.setFollowedValueAt(r, i, R_Number(10.0 * age + i));
    }
    const R_FileStatistics& stats = kb.getStatistics();
    for (int i = 0; i < stats.getVarCount(); ++i) {
        for (const char* method : {"", ":SD", ":P", ":VAL_BY_P[50]"}) {
            R_Equation eq;
            if (eq.LoadText((std::string(stats.getVarId(i)) + method).c_str(), stats))
                R_CalcResults(eq).evaluate(kb, child, R_Number(4.0), 1, 0);
        }
    }
}

}  // namespace fuzz
