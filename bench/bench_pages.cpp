// Page generation speed: the bundled child's page of a child with 30 visits
// (first view: its pictures removed after each page, so that they are drawn
// every time; repeat view: the pictures of the first page kept and shown
// again, right after they were drawn and later), the bundled start page over 10,000 children and the bundled
// knowledge text for a child with 30 visits, each rendered into a memory sink
// (the pictures into a private folder).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "pelam_advisor.h"
#include "pelam_security.h"
#include "r_a_cgiparameters.h"
#include "r_a_circularfilelist.h"
#include "r_a_filesystem.h"
#include "r_a_htmloutput.h"
#include "r_a_output.h"
#include "r_a_setupfile.h"
#include "r_a_simpledb.h"
#include "r_evaluationcache.h"
#include "r_file.h"
#include "r_supertextfactory.h"
#include "r_proband.h"
#include "r_supertext.h"

namespace {
const std::string kContent = PELAM_CONTENT_DIR;

class MemorySink : public R_A_Output {
public:
    void error(int, const char*) override { ++errors; }
    void begin() override { page.clear(); }
    void putChar(char c) override { page.push_back(c); }
    void putText(std::string_view text) override { page.append(text); }
    void end() override {}
    // As the program's sink: a ring that records each picture as registered
    // and keeps it while the file is still that one.
    void addTempFile(std::string_view name) override {
        tempFiles.emplace(name);
        ring->add(name);
    }
    bool keepsTempFile(std::string_view name) const override { return ring->keeps(name); }
    // Removes the pictures written so far.
    void removeTempFiles() {
        ring = std::make_unique<R_A_CircularFileList>(kRing);
        tempFiles.clear();
    }
    static constexpr int kRing = 100;
    std::string page;
    std::set<std::string> tempFiles;
    std::unique_ptr<R_A_CircularFileList> ring = std::make_unique<R_A_CircularFileList>(kRing);
    int errors = 0;
};

struct World {
    R_File kb{&R_SuperTextFactory::instance()};
    Pelam_Security security{0};  // ids "@N" without a run token
    R_A_SetupFile settings{kContent + "/pelam2002.ini"};
    std::string dbFile = "/tmp/pelam_bench_pages_" + std::to_string(::getpid()) + ".dat";
    std::string pictureDir = "/tmp/pelam_bench_pages_" + std::to_string(::getpid()) + "/";
    std::unique_ptr<R_A_SimpleDB> db;
    std::unique_ptr<Pelam_Advisor> advisor;
    R_A_CGIParameters params;
    MemorySink sink;

    explicit World(int children, int visits) {
        kb.LoadXML(kContent + "/advisor.xml", nullptr);
        db = std::make_unique<R_A_SimpleDB>(security, kb, dbFile, true, nullptr);
        for (int i = 0; i < children; ++i) {
            int index = db->addRecord(i % 2);
            db->setText(index, 0, ("Dite " + std::to_string(100000 + i)).c_str());
            db->setText(index, 1, "poznamka");
            R_Proband& p = *db->getProband(index);
            p.setDOB("1.1.2015");
            p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(166));
            p.setAnamnesticValue("FATHER_HEIGHT", R_Number(181));
            for (int v = 0; v < visits; ++v) {
                int r = p.addRecord(R_Number(), R_Date(1 + v % 28, 1 + v % 12, 2015 + v / 12));
                p.setFollowedValue(r, "HEIGHT", R_Number(50 + v * 1.5));
                p.setFollowedValue(r, "WEIGHT", R_Number(3.5 + v * 0.4));
                p.setFollowedValue(r, "HEAD_CIRC", R_Number(35 + v * 0.4));
            }
        }
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setDefaultPage("start");
        advisor->setPageNaming("/pages/", kContent + "/pages/", ".htm");
        ::mkdir(pictureDir.c_str(), 0700);
        advisor->setOptionPair(pictureDir, "/_tmp/");
    }
    ~World() {
        sink.removeTempFiles();
        ::rmdir(pictureDir.c_str());
        std::remove(dbFile.c_str());
    }

    void serve(const char* query) {
        params.parse(query, "ctx");
        advisor->handleRequest(params, sink, settings);
    }
};

void BM_ChildPageWith30Visits(benchmark::State& state) {
    World w(1, 30);
    char id[R_A_Security::kIdTextSize];
    w.db->getIdText(0, "ctx", id);
    const std::string query = std::string("/htm?_page=child&_p_id=") + id;
    for (auto _ : state) {
        w.serve(query.c_str());
        benchmark::DoNotOptimize(w.sink.page.data());
        state.PauseTiming();
        w.sink.removeTempFiles();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(w.sink.page.size());
    if (w.sink.errors) state.SkipWithError("the page reported errors");
    if (w.sink.page.find("Dite 100000") == std::string::npos)
        state.SkipWithError("the child's page was not served");
}
BENCHMARK(BM_ChildPageWith30Visits)->Unit(benchmark::kMicrosecond);

void BM_ChildPageWith30VisitsRepeatView(benchmark::State& state) {
    World w(1, 30);
    char id[R_A_Security::kIdTextSize];
    w.db->getIdText(0, "ctx", id);
    const std::string query = std::string("/htm?_page=child&_p_id=") + id;
    w.serve(query.c_str());  // the first view draws the pictures
    for (auto _ : state) {
        w.serve(query.c_str());
        benchmark::DoNotOptimize(w.sink.page.data());
    }
    state.counters["bytes"] = static_cast<double>(w.sink.page.size());
    if (w.sink.errors) state.SkipWithError("the page reported errors");
    if (w.sink.tempFiles.size() != 5) state.SkipWithError("the pictures were not shown again");
}
BENCHMARK(BM_ChildPageWith30VisitsRepeatView)->Unit(benchmark::kMicrosecond);

// The repeat view once the pictures are older than the file clock's
// granularity: their stamps alone tell that they are unchanged, so their bytes
// are no longer read (the view above, right after drawing, reads them).
void BM_ChildPageWith30VisitsRepeatViewLater(benchmark::State& state) {
    World w(1, 30);
    char id[R_A_Security::kIdTextSize];
    w.db->getIdText(0, "ctx", id);
    const std::string query = std::string("/htm?_page=child&_p_id=") + id;
    w.serve(query.c_str());
    for (const std::string& f : w.sink.tempFiles)
        while (R_A_FileSystem::current().stamp(f).recentlyChanged())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    w.serve(query.c_str());  // the bytes are read once more, then the stamps tell
    for (auto _ : state) {
        w.serve(query.c_str());
        benchmark::DoNotOptimize(w.sink.page.data());
    }
    if (w.sink.errors) state.SkipWithError("the page reported errors");
    if (w.sink.tempFiles.size() != 5) state.SkipWithError("the pictures were not shown again");
}
BENCHMARK(BM_ChildPageWith30VisitsRepeatViewLater)->Unit(benchmark::kMicrosecond);

void BM_StartPageOver10000Children(benchmark::State& state) {
    World w(10000, 0);
    for (auto _ : state) {
        w.serve("/htm?_page=start&_top=5000");
        benchmark::DoNotOptimize(w.sink.page.data());
    }
    state.counters["bytes"] = static_cast<double>(w.sink.page.size());
    if (w.sink.errors) state.SkipWithError("the page reported errors");
}
BENCHMARK(BM_StartPageOver10000Children)->Unit(benchmark::kMicrosecond);

// The bundled evaluation text rendered as HTML for a boy with 30 visits
// (conditions, calculated values with SD scores and percentiles).
void BM_BundledTextFor30Visits(benchmark::State& state) {
    World w(1, 30);
    int index = w.kb.findText("GROWTH_EVALUATION");
    if (index < 0) {
        state.SkipWithError("no bundled text");
        return;
    }
    const R_SuperText& text = *R_SuperText::of(w.kb.getText(index));
    const R_Proband& child = *w.db->getProband(0);
    for (auto _ : state) {
        R_EvaluationCache::Scope request;  // as a page request has
        w.sink.page.clear();
        R_A_HTMLOutput html(w.settings, w.sink, w.params);
        text.Render(w.kb, child, R_Number(9.0), html, 0, &w.sink);
        benchmark::DoNotOptimize(w.sink.page.data());
    }
    state.counters["bytes"] = static_cast<double>(w.sink.page.size());
    if (w.sink.errors || w.sink.page.find("SD sk") == std::string::npos) state.SkipWithError("text not rendered");
}
BENCHMARK(BM_BundledTextFor30Visits)->Unit(benchmark::kMicrosecond);
}  // namespace
