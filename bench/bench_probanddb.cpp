// The proband database of a busy clinic: 10,000 children with 20 visits each
// (height, weight and a comment now and then), loaded and saved in the binary
// and in the XML form. Targets: binary load and save each below 150 ms, XML
// each below 1.5 s. The file sizes are reported as counters.
// The *VsCopy cases time the program's work and a plain copy of the same file
// alternately in every iteration and report their ratio (counter "ratio"):
// a binary save while the process runs other threads (as the server does)
// against a copy with fsync (goal 2 at most), and an XML load against a copy
// without fsync (goal 10 at most), and one edit at 100,000 children (a
// comment changed, the whole file saved) against a copy with fsync (goal 2).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pelam_security.h"
#include "r_a_errorreporter.h"
#include "r_a_simpledb.h"
#include "r_file.h"
#include "r_fileinputstream.h"
#include "r_proband.h"

namespace {

constexpr int kChildren = 10000;
constexpr int kVisits = 20;

struct Fixture {
    R_File kb;
    Pelam_Security security;
    R_A_ErrorReporter reporter;
    std::string binary, xml;

    // children in the binary form, and (withXml) the same in the XML form.
    explicit Fixture(int children = kChildren, bool withXml = true) {
        std::string base = "/tmp/pelam_bench_db_" + std::to_string(::getpid()) + "_" + std::to_string(children);
        binary = base + ".dat";
        xml = base + ".xml";
        if (!kb.LoadXML(PELAM_MINIMAL_KB, &reporter)) return;
        R_A_SimpleDB db(security, kb, binary, true, &reporter);
        for (int c = 0; c < children; ++c) {
            int index = db.addRecord(c % 2);
            std::string name =
                "Dite \x8A"
                "ilhav\xE9 " +
                std::to_string(c);
            db.setText(index, 0, name.c_str());
            db.setText(index, 1, c % 7 == 0 ? "sledovat r\xF9st & v\xE1hu" : "");
            R_Proband& p = *db.getProband(index);
            p.setId(std::to_string(100000 + c).c_str());
            p.setDOB(R_Date(1 + c % 28, 1 + c % 12, 2000 + c % 10));
            p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(150.0 + c % 40));
            for (int v = 0; v < kVisits; ++v) {
                int r = p.addRecord(R_Number(), R_Date(1 + (c + v) % 28, 1 + v % 12, 2011 + v / 12));
                p.setFollowedValue(r, "HEIGHT", R_Number(60.0 + v * 3.7 + c % 11 * 0.1));
                p.setFollowedValue(r, "WEIGHT", R_Number(6.0 + v * 0.85 + c % 13 * 0.01));
                if (v % 5 == 0) p.setRecordComment(r, "kontrola");
            }
        }
        db.save();
        if (!withXml) return;
        // The same records in the XML form: read the binary file into a
        // database over the XML file name.
        R_A_SimpleDB target(security, kb, xml, false, &reporter);
        R_FileInputStream in(binary);
        bool ok = true;
        target.readBinary(in, ok);
        if (ok) target.save();
    }
    ~Fixture() {
        ::unlink(binary.c_str());
        ::unlink(xml.c_str());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// A clinic ten times as large, binary form only (built on first use).
Fixture& largeFixture() {
    static Fixture f(10 * kChildren, false);
    return f;
}

void load(benchmark::State& state, bool binary) {
    Fixture& f = fixture();
    const std::string& file = binary ? f.binary : f.xml;
    for (auto _ : state) {
        auto db = std::make_unique<R_A_SimpleDB>(f.security, f.kb, file, binary, &f.reporter);
        if (db->getN() != kChildren || !db->isLoadComplete()) state.SkipWithError("load incomplete");
        // Freeing the records is no part of the load.
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

void save(benchmark::State& state, bool binary) {
    Fixture& f = fixture();
    const std::string& file = binary ? f.binary : f.xml;
    R_A_SimpleDB db(f.security, f.kb, file, binary, &f.reporter);
    for (auto _ : state) {
        if (!db.save()) state.SkipWithError("save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

// Copies a file as a plain program would: 1 MB reads and writes, then
// (synced) fsync, rename over the copy and fsync of the folder.
bool copyFile(const std::string& from, const std::string& to, bool synced) {
    int in = ::open(from.c_str(), O_RDONLY);
    std::string temp = to + ".part";
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buffer(1 << 20);
    for (ssize_t n; ok && (n = ::read(in, buffer.data(), buffer.size())) > 0;)
        ok = ::write(out, buffer.data(), static_cast<size_t>(n)) == n;
    if (ok && synced) ok = ::fsync(out) == 0;
    if (in >= 0) ::close(in);
    if (out >= 0) ok = ::close(out) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), to.c_str()) == 0;
    if (ok && synced) {
        int dir = ::open("/tmp", O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return ok;
}

double secondsOf(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A thread that waits all the time, as the server's threads do: with a second
// thread in the process, stdio takes its lock on every call.
struct IdleThread {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread{[this] {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return done; });
    }};
    ~IdleThread() {
        {
            std::lock_guard<std::mutex> guard(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
};

// Times work (the iteration's time) and a copy of file (fsync'ed when synced)
// alternately in every iteration; counters "ratio" and "copy_ms". tidy runs
// untimed after each work (freeing what it made).
template <class Work, class Tidy = void (*)()>
void againstCopy(benchmark::State& state, const std::string& file, bool synced, Work work,
                 Tidy tidy = [] {}) {
    std::string copy = file + ".copy";
    double own = 0, anchor = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        work();
        double t = secondsOf(start);
        own += t;
        state.SetIterationTime(t);
        tidy();
        start = std::chrono::steady_clock::now();
        if (!copyFile(file, copy, synced)) state.SkipWithError("copy failed");
        anchor += secondsOf(start);
    }
    ::unlink(copy.c_str());
    state.counters["ratio"] = anchor > 0 ? own / anchor : 0;
    state.counters["copy_ms"] = anchor * 1000 / static_cast<double>(state.iterations());
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

void BM_BinarySaveThreadedVsCopy(benchmark::State& state) {
    Fixture& f = fixture();
    IdleThread other;
    R_A_SimpleDB db(f.security, f.kb, f.binary, true, &f.reporter);
    againstCopy(state, f.binary, true, [&] {
        if (!db.save()) state.SkipWithError("save failed");
    });
}

// One edit as a page makes it at 100,000 children: a comment changed and the
// whole file saved, against a copy with fsync of the file.
void BM_EditAt100000ChildrenVsCopy(benchmark::State& state) {
    Fixture& f = largeFixture();
    IdleThread other;
    R_A_SimpleDB db(f.security, f.kb, f.binary, true, &f.reporter);
    if (db.getN() != 10 * kChildren) state.SkipWithError("load incomplete");
    int n = 0;
    againstCopy(state, f.binary, true, [&] {
        int index = db.getN() / 2;
        db.setText(index, 1, (n++ % 2) ? "a" : "b");
        if (!db.save()) state.SkipWithError("save failed");
    });
}

void BM_XmlLoadVsCopy(benchmark::State& state) {
    Fixture& f = fixture();
    std::unique_ptr<R_A_SimpleDB> db;
    againstCopy(
        state, f.xml, false,
        [&] {
            db = std::make_unique<R_A_SimpleDB>(f.security, f.kb, f.xml, false, &f.reporter);
            if (db->getN() != kChildren || !db->isLoadComplete()) state.SkipWithError("load incomplete");
        },
        [&] { db.reset(); });
}

void BM_BinaryLoad(benchmark::State& state) { load(state, true); }
void BM_BinarySave(benchmark::State& state) { save(state, true); }
void BM_XmlLoad(benchmark::State& state) { load(state, false); }
void BM_XmlSave(benchmark::State& state) { save(state, false); }

}  // namespace

BENCHMARK(BM_BinaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarySaveThreadedVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoadVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditAt100000ChildrenVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
