// Loading the knowledge base: a file of 10 variables and 20 references of 60
// lines each, from its XML form and from its compiled binary form (the binary
// form is what the program loads at start-up, so it must be much faster).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <unistd.h>

#include "r_a_errorreporter.h"
#include "r_file.h"
#include "r_number.h"

namespace {

// Builds the knowledge base as XML: the age variable and nine measured followed variables, each
// with an age axis, then 20 references of type sd whose numbers are written through
// R_Number::format.
std::string knowledgeXml() {
    const char* names[] = {"HEIGHT", "WEIGHT", "HEAD", "ARM", "CHEST", "WAIST", "HIP", "SKIN", "LEG"};
    std::string x =
        "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n<j2002>\n"
        "<info><filename>bench.xml</filename><copyright>bench</copyright></info>\n"
        "<graphlines><sdslines><list><item value=\"-2\">-2</item><item value=\"0\">0</item>"
        "<item value=\"2\">2</item></list></sdslines><percentilelines><list><item value=\"3\">3</item>"
        "<item value=\"50\">50</item><item value=\"97\">97</item></list></percentilelines></graphlines>\n"
        "<var><id>AGE</id><properties type=\"age\" scope=\"followed\" "
        "data=\"real\"/><name>Age</name></var>\n";
    for (const char* n : names)
        x += std::string("<var><id>") + n +
             "</id><properties type=\"measured\" scope=\"followed\" data=\"real\"/>" + "<name>" + n +
             "</name><unit>cm</unit><precision>0.1</precision><values><interval><min>0</min>" +
             "<max>500</max></interval></values><xyref><xvar>AGE</xvar><yvar>" + n +
             "</yvar></xyref></var>\n";
    for (int r = 0; r < 20; ++r) {
        // Reference r is male for even r and female for odd, and uses names[(r / 2) % 9]:
        // references 0 and 1 use HEIGHT, 16 and 17 LEG, and 18 and 19 wrap back to HEIGHT, so
        // HEIGHT gets four references and each other name two.
        x += "<ref><name>ref " + std::to_string(r) + "</name><sex sex=\"" + (r % 2 ? "female" : "male") +
             "\"/><xyref><xvar>AGE</xvar><yvar>" + names[(r / 2) % 9] + "</yvar></xyref>" +
             "<age><interval><min>0</min><max>20</max></interval></age><data type=\"sd\">\n";
        // Line l sits at age 0.3 * l with mean 50 + 2.1 * l and SD 2 + 0.05 * l; the last, l = 59,
        // gives 17.7, 173.9 and 4.95.
        for (int l = 0; l < 60; ++l)
            x += "<line x=\"" + R_Number(l * 0.3).format() + "\"><x>" + R_Number(50 + l * 2.1).format() +
                 "</x><sd>" + R_Number(2 + l * 0.05).format() + "</sd></line>\n";
        x += "</data></ref>\n";
    }
    return x + "</j2002>\n";
}

struct Files {
    std::string xml, binary;
    Files() {
        // The process id in the name keeps two runs at once from writing the same files.
        std::string base = "/tmp/pelam_bench_kb_" + std::to_string(::getpid());
        xml = base + ".xml";
        binary = base + ".dat";
        std::ofstream(xml, std::ios::binary | std::ios::trunc) << knowledgeXml();
        R_File file;
        R_A_ErrorReporter reporter;
        // The binary form is made from the XML just written; an empty binary name marks any
        // failure, and both the destructor and BM_KnowledgeLoadBinary test for it.
        if (!file.LoadXML(xml, &reporter) || !file.WriteBinary(binary)) binary.clear();
    }
    ~Files() {
        ::unlink(xml.c_str());
        if (!binary.empty()) ::unlink(binary.c_str());
    }
};

const Files& files() {
    // Built on first call and shared by both benchmarks; the files are removed when the static is
    // destroyed at exit.
    static const Files f;
    return f;
}

void BM_KnowledgeLoadXml(benchmark::State& state) {
    const std::string& path = files().xml;
    for (auto _ : state) {
        // A fresh R_File each iteration, so its construction and teardown count with the load.
        R_File file;
        R_A_ErrorReporter reporter;
        if (!file.LoadXML(path, &reporter)) state.SkipWithError("XML load failed");
        benchmark::DoNotOptimize(file.isOk());
    }
}
BENCHMARK(BM_KnowledgeLoadXml)->Unit(benchmark::kMicrosecond);

void BM_KnowledgeLoadBinary(benchmark::State& state) {
    const std::string& path = files().binary;
    if (path.empty()) state.SkipWithError("binary form not written");
    for (auto _ : state) {
        R_File file;
        if (!file.ReadBinary(path)) state.SkipWithError("binary load failed");
        benchmark::DoNotOptimize(file.isOk());
    }
}
BENCHMARK(BM_KnowledgeLoadBinary)->Unit(benchmark::kMicrosecond);

}  // namespace
