// Speed of the evaluation page: one knowledge text with a table, two growth
// graphs and an auxogram (tests/data/pages/blocks_kb.xml, text EVALUATION)
// served end to end by the page advisor for a child with 30 visits: template,
// table cells, graph and auxogram computation, drawing and BMP files written
// to the temporary folder (removed again by the sink).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "pelam_advisor.h"
#include "pelam_security.h"
#include "r_a_cgiparameters.h"
#include "r_a_output.h"
#include "r_a_setupfile.h"
#include "r_a_simpledb.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_supertextfactory.h"

namespace {
namespace fs = std::filesystem;

// Keeps the served page in memory instead of sending it. begin clears it, so after each iteration
// page holds only the latest page, while errors and pictures add up over all iterations.
class MemorySink : public R_A_Output {
public:
    void error(int, const char*) override { ++errors; }
    void begin() override { page.clear(); }
    void putChar(char c) override { page.push_back(c); }
    void putText(std::string_view text) override { page.append(text); }
    void end() override {}
    // Each picture file the page reports is counted and deleted at once, so the temporary folder
    // does not fill up over the iterations.
    void addTempFile(std::string_view name) override {
        ++pictures;
        std::remove(std::string(name).c_str());
    }
    std::string page;
    int errors = 0;
    int pictures = 0;
};

struct World {
    // The process id in the folder name keeps benchmark processes running at the same time from
    // sharing files.
    fs::path dir = fs::temp_directory_path() / ("pelam_bench_text_" + std::to_string(::getpid()));
    R_File kb{&R_SuperTextFactory::instance()};
    Pelam_Security security;
    R_A_SetupFile settings{std::string(PELAM_CONTENT_DIR) + "/pelam2002.ini"};
    std::unique_ptr<R_A_SimpleDB> db;
    std::unique_ptr<Pelam_Advisor> advisor;
    R_A_CGIParameters params;
    MemorySink sink;
    bool loaded = false;
    std::string query;

    // Builds the fixture in order: a page template whose only content is $get-text, the knowledge
    // base, a database with one child and its visits, then the advisor pointed at the template and
    // temporary folders.
    World() {
        fs::create_directories(dir / "pages");
        std::FILE* f = std::fopen((dir / "pages" / "evaluation.htm").c_str(), "wb");
        if (f) {
            std::fputs("<html><body>$get-text</body></html>\n", f);
            std::fclose(f);
        }
        loaded = kb.LoadXML(std::string(PELAM_TEST_DATA) + "/pages/blocks_kb.xml", nullptr);
        db = std::make_unique<R_A_SimpleDB>(security, kb, (dir / "db.dat").string(), true, nullptr);
        int index = db->addRecord(0);
        db->setText(index, 0, "Dite");
        R_Proband& p = *db->getProband(index);
        p.setDOB("1.1.2010");
        // The three date parts of visit v are 1 + v % 28, 1 + (v * 5) % 12 and 2010 + v * 5 / 12.
        // For v = 3 they are 4, 4 and 2011, with height 52 + 9.3 = 61.3 and weight 3.6 + 2.7 =
        // 6.3.
        for (int v = 0; v < 30; ++v) {
            int r = p.addRecord(R_Number(), R_Date(1 + v % 28, 1 + (v * 5) % 12, 2010 + v * 5 / 12));
            p.setFollowedValue(r, "HEIGHT", R_Number(52 + v * 3.1));
            p.setFollowedValue(r, "WEIGHT", R_Number(3.6 + v * 0.9));
        }
        // The id text that getIdText writes for context "ctx" addresses the child in the query;
        // serve passes the same context to parse.
        char id[64] = "";
        db->getIdText(index, "ctx", id);
        query = std::string("/htm?_page=evaluation&_t_id=EVALUATION&_p_id=") + id;
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setPageNaming("/pages/", (dir / "pages").string() + "/", ".htm");
        advisor->setOptionPair((dir / "tmp").string() + "/", "/_tmp/");
        fs::create_directories(dir / "tmp");
    }
    // Errors go into ec, so a failed removal does not throw from the destructor.
    ~World() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void serve(const char* address) {
        params.parse(address, "ctx");
        advisor->handleRequest(params, sink, settings);
    }
};

void BM_EvaluationPageWithTableGraphsAndAuxogram(benchmark::State& state) {
    World w;
    if (!w.loaded) {
        state.SkipWithError("the block fixture did not load");
        return;
    }
    for (auto _ : state) {
        w.serve(w.query.c_str());
        benchmark::DoNotOptimize(w.sink.page.data());
    }
    // Both counters and the checks below read what the iterations left behind. bytes is the size
    // of the last page, and pictures is averaged over the iterations, giving pictures per page. An
    // error in any iteration skips the result.
    state.counters["bytes"] = static_cast<double>(w.sink.page.size());
    state.counters["pictures"] = benchmark::Counter(w.sink.pictures, benchmark::Counter::kAvgIterations);
    if (w.sink.errors) state.SkipWithError("the page reported errors");
    if (w.sink.page.find("<table") == std::string::npos) state.SkipWithError("the page shows no table");
}
BENCHMARK(BM_EvaluationPageWithTableGraphsAndAuxogram)->Unit(benchmark::kMicrosecond);
}  // namespace
