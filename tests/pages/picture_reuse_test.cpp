// Pictures of the child's page are named by what determines their bytes: the
// same child, settings and knowledge base show the picture drawn before; any
// change of these gives other names; a picture whose file the ring of
// temporary files let go, or that changed on disk, is drawn again. The
// knowledge texts of the page are kept between requests in the same way:
// whatever changes, the page is the one a program that never saw the child
// before would show.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pelam_advisor.h"
#include "r_a_cgiparameters.h"
#include "r_a_circularfilelist.h"
#include "r_a_errorreporter.h"
#include "r_a_filesystem.h"
#include "r_a_output.h"
#include "r_a_setupfile.h"
#include "r_a_simpledb.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_renderedtextcache.h"
#include "r_supertextfactory.h"
#include "r_testclock.h"
#include "r_testsecurity.h"
#include "r_testtemp.h"

namespace {
const std::string kContent = PELAM_CONTENT_DIR;

// A page sink that keeps its pictures in a ring, as the program's does.
class RingSink : public R_A_Output {
public:
    explicit RingSink(int slots) : ring(slots) {}
    void error(int, const char* text) override { errors.emplace_back(text ? text : "n/a"); }
    void begin() override { page.clear(); }
    void putChar(char c) override { page.push_back(c); }
    void end() override {}
    void addTempFile(std::string_view name) override { ring.add(name); }
    bool keepsTempFile(std::string_view name) const override { return ring.keeps(name); }

    std::string page;
    std::vector<std::string> errors;
    R_A_CircularFileList ring;
};

// The page's knowledge texts: from the first text's division to the last's end.
std::string texts(const std::string& page) {
    size_t from = page.find("<div class=\"text\">");
    size_t to = page.find("</div>", page.rfind("<div class=\"text\">"));
    if (from == std::string::npos || to == std::string::npos || to < from) return std::string();
    return page.substr(from, to + 6 - from);
}

class PictureReuse : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(load(kb, kContent + "/advisor.xml")); }

    static bool load(R_File& file, const std::string& path) {
        R_A_ErrorReporter reporter;
        bool ok = file.LoadXML(path, &reporter);
        EXPECT_TRUE(ok) << reporter.getText();
        return ok;
    }

    // The database and the advisor over the knowledge base, with a boy of
    // eight visits (the auxogram and all four graphs show).
    void open(const R_File& base) {
        advisor.reset();
        db = std::make_unique<R_A_SimpleDB>(security, base, dir.file("db" + std::to_string(++dbs) + ".dat"), true,
                                            nullptr);
        int index = db->addRecord(0);
        db->setText(index, 0, "Boy");
        R_Proband& p = *db->getProband(index);
        p.setDOB("1.1.2021");
        p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(165));
        p.setAnamnesticValue("FATHER_HEIGHT", R_Number(180));
        for (int v = 0; v < 8; ++v) {
            int r = p.addRecord(R_Number(), R_Date(1, 1 + v, 2022 + v % 2));
            p.setFollowedValue(r, "HEIGHT", R_Number(75 + v * 1.6));
            p.setFollowedValue(r, "WEIGHT", R_Number(9.5 + v * 0.3));
            p.setFollowedValue(r, "HEAD_CIRC", R_Number(45 + v * 0.3));
        }
        advisor = std::make_unique<Pelam_Advisor>(base, *db);
        advisor->setPageNaming("/pages/", kContent + "/pages/", ".htm");
        advisor->setOptionPair(dir.path() + "/", "/_tmp/");
    }

    R_Proband& child() { return *db->getProband(0); }

    // The child's page: the files of its pictures, in page order.
    std::vector<std::string> pictures(const std::string& extra = "") {
        char id[R_A_Security::kIdTextSize + 8] = {};
        db->getIdText(0, "ctx", id);
        params.parse("/htm?_page=child&_p_id=" + std::string(id) + extra, "ctx");
        advisor->handleRequest(params, sink, *settings);
        EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
        std::vector<std::string> files;
        const std::string& page = sink.page;
        for (size_t at = page.find("/_tmp/"); at != std::string::npos; at = page.find("/_tmp/", at + 1))
            files.push_back(dir.file(page.substr(at + 6, page.find('"', at) - at - 6)));
        return files;
    }

    r_test::FixedClock clock{1, 6, 2024};
    R_TestTempDir dir;
    R_File kb{&R_SuperTextFactory::instance()};
    R_TestSecurity security;
    std::unique_ptr<R_A_SetupFile> settings = std::make_unique<R_A_SetupFile>(kContent + "/pelam2002.ini");
    std::unique_ptr<R_A_SimpleDB> db;
    std::unique_ptr<Pelam_Advisor> advisor;
    R_A_CGIParameters params;
    RingSink sink{100};
    int dbs = 0;
};
}  // namespace

TEST_F(PictureReuse, TheSameChildAndSettingsShowThePicturesDrawnBefore) {
    open(kb);
    std::vector<std::string> first = pictures();
    ASSERT_EQ(first.size(), 5u);
    std::string page = sink.page;
    // A picture drawn again would be another file (renamed into place).
    std::vector<R_A_FileSystem::Stamp> stamps;
    for (const std::string& f : first) {
        EXPECT_EQ(f.size(), dir.path().size() + 1 + 32 + 4) << f;  // 32 hexadecimal digits and ".bmp"
        stamps.push_back(R_A_FileSystem::current().stamp(f));
    }
    std::vector<std::string> second = pictures();
    EXPECT_EQ(second, first);
    EXPECT_EQ(sink.page, page);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(R_A_FileSystem::current().stamp(first[i]), stamps[i]) << i;
}

// A kept picture whose file is no longer the one drawn is drawn again under
// its name: the page never shows a file changed on disk, and a link put at
// its name is replaced, never written through.
TEST_F(PictureReuse, APictureChangedOrLinkedOnDiskIsDrawnAgainAndTheLinkNotWrittenThrough) {
    namespace fs = std::filesystem;
    open(kb);
    std::vector<std::string> first = pictures();
    ASSERT_EQ(first.size(), 5u);
    const std::string height = readWholeFile(first[0]);
    const std::string weight = readWholeFile(first[1]);
    ASSERT_NE(height, weight);
    const std::string others = dir.file("another-childs.bmp");
    const struct {
        const char* id;
        std::function<void(const std::string& picture)> change;
    } cases[] = {
        {"a byte flipped in place, its time kept",
         [](const std::string& p) {
             auto time = fs::last_write_time(p);
             std::FILE* f = std::fopen(p.c_str(), "r+b");
             ASSERT_NE(f, nullptr);
             std::fseek(f, 200, SEEK_SET);
             int byte = std::fgetc(f);
             std::fseek(f, 200, SEEK_SET);
             std::fputc(byte ^ 0xFF, f);
             std::fclose(f);
             fs::last_write_time(p, time);
         }},
        {"cut short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"another graph renamed over it",
         [&](const std::string& p) {
             writeWholeFile(others, weight);
             fs::rename(others, p);
         }},
        {"a link to another child's picture",
         [&](const std::string& p) {
             writeWholeFile(others, weight);
             fs::remove(p);
             fs::create_symlink(others, p);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        c.change(first[0]);
        EXPECT_EQ(pictures(), first);
        EXPECT_EQ(fs::symlink_status(first[0]).type(), fs::file_type::regular);
        EXPECT_EQ(readWholeFile(first[0]), height);
        EXPECT_EQ(readWholeFile(first[1]), weight);
        if (fs::exists(others)) {
            EXPECT_EQ(readWholeFile(others), weight);
        }
    }
}

TEST_F(PictureReuse, AnotherValueSettingOrKnowledgeBaseGivesOtherNames) {
    R_File otherKb{&R_SuperTextFactory::instance()};
    std::string changed = readWholeFile(kContent + "/advisor.xml");
    size_t at = changed.find(">P97<");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 5, ">P96<");
    writeWholeFile(dir.file("changed.xml"), changed);
    ASSERT_TRUE(load(otherKb, dir.file("changed.xml")));

    const struct {
        const char* what;
        std::function<void()> change;
        std::string query;
    } cases[] = {
        {"a weight", [this] { child().setFollowedValue(7, "WEIGHT", R_Number(11.9)); }, ""},
        {"the date of birth", [this] { child().setDOB("2.1.2021"); }, ""},
        {"the sex", [this] { child().setSex(1); }, ""},
        {"a parent's height (the target)",
         [this] { child().setAnamnesticValue("FATHER_HEIGHT", R_Number(181)); }, ""},
        {"the graph width", [] {}, "&_graph_width=600"},
        {"SD or percentiles", [this] { settings->set("graph-in-sd", "0"); }, ""},
        {"a colour", [this] { settings->set("graph-color-data-primary", "red"); }, ""},
        // The marks' widths are unset: their defaults are drawn, not -1.
        {"the mark width set to -1", [this] { settings->set("graph-mark-width", "-1"); }, ""},
        {"the small mark width set to -1", [this] { settings->set("graph-small-mark-width", "-1"); }, ""},
        {"the knowledge base", [this, &otherKb] { open(otherKb); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings = std::make_unique<R_A_SetupFile>(kContent + "/pelam2002.ini");
        open(kb);
        std::vector<std::string> before = pictures();
        ASSERT_FALSE(before.empty());
        c.change();
        std::vector<std::string> after = pictures(c.query);
        ASSERT_FALSE(after.empty());
        std::set<std::string> common(before.begin(), before.end());
        for (const std::string& f : after) EXPECT_EQ(common.count(f), 0u) << f;
        for (const std::string& f : before) EXPECT_TRUE(fileExists(f)) << f;
    }
}

// Both forms of one knowledge base are one knowledge base: the same names.
TEST_F(PictureReuse, BinaryAndXmlFormsOfOneKnowledgeBaseGiveTheSameNames) {
    R_File binary{&R_SuperTextFactory::instance()};
    ASSERT_TRUE(binary.ReadBinary(kContent + "/advisor.dat"));
    open(kb);
    std::vector<std::string> fromXml = pictures();
    open(binary);
    EXPECT_EQ(pictures(), fromXml);
}

TEST_F(PictureReuse, APictureTheRingLetGoIsDrawnAgain) {
    open(kb);
    std::vector<std::string> first = pictures();
    ASSERT_EQ(first.size(), 5u);
    std::string height = readWholeFile(first[0]);
    // Deleted behind the ring's back: drawn again with the same bytes.
    std::remove(first[0].c_str());
    EXPECT_EQ(pictures(), first);
    EXPECT_EQ(readWholeFile(first[0]), height);

    // Let go by the ring: 100 other files take every slot.
    for (int i = 0; i < 100; ++i) {
        std::string other = dir.file("other" + std::to_string(i));
        writeWholeFile(other, "x");
        sink.addTempFile(other);
    }
    for (const std::string& f : first) EXPECT_FALSE(fileExists(f)) << f;
    EXPECT_EQ(pictures(), first);
    for (const std::string& f : first) EXPECT_TRUE(fileExists(f)) << f;
    EXPECT_EQ(readWholeFile(first[0]), height);
}

// Every change that shapes the page's texts gives the page that a program
// started afresh on the same database shows, never a kept one.
TEST_F(PictureReuse, AfterEveryChangeTheTextsAreTheOnesAFreshProgramWrites) {
    // Each change alters a value that was already there, so that only the
    // value, not its presence, tells the two pages apart.
    const struct {
        const char* what;
        std::function<void()> before;
        std::function<void()> change;
        std::string queryBefore;
        std::string queryAfter;
    } cases[] = {
        {"a weight", [] {}, [this] { child().setFollowedValue(7, "WEIGHT", R_Number(13.9)); }, "", ""},
        {"a new visit", [] {}, [this] {
             int r = child().addRecord(R_Number(), R_Date(1, 3, 2024));
             child().setFollowedValue(r, "HEIGHT", R_Number(99));
         }, "", ""},
        {"the date of birth", [] {}, [this] { child().setDOB("2.1.2020"); }, "", ""},
        {"the sex", [] {}, [this] { child().setSex(1); }, "", ""},
        {"a parent's height (the target)", [] {},
         [this] { child().setAnamnesticValue("MOTHER_HEIGHT", R_Number(150)); }, "", ""},
        {"the graph width", [] {}, [] {}, "&_graph_width=700", "&_graph_width=600"},
        {"SD or percentiles", [this] { settings->set("graph-in-sd", "1"); },
         [this] { settings->set("graph-in-sd", "0"); }, "", ""},
        {"a colour", [this] { settings->set("graph-color-data-primary", "blue"); },
         [this] { settings->set("graph-color-data-primary", "red"); }, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings = std::make_unique<R_A_SetupFile>(kContent + "/pelam2002.ini");
        open(kb);
        c.before();
        pictures(c.queryBefore);
        std::string before = texts(sink.page);
        c.change();
        pictures(c.queryAfter);
        std::string kept = texts(sink.page);
        ASSERT_FALSE(kept.empty());
        EXPECT_NE(kept, before);
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setPageNaming("/pages/", kContent + "/pages/", ".htm");
        advisor->setOptionPair(dir.path() + "/", "/_tmp/");
        pictures(c.queryAfter);
        EXPECT_EQ(kept, texts(sink.page));
    }
}

// A later day is a later age: the texts are evaluated for it.
TEST_F(PictureReuse, ANewDayEvaluatesTheTextsForTheNewAge) {
    open(kb);
    pictures();
    std::string today = texts(sink.page);
    const struct {
        int day, month, year;
    } days[] = {{20, 6, 2024}, {1, 9, 2024}, {1, 6, 2026}};
    for (const auto& d : days) {
        r_test::FixedClock later{d.day, d.month, d.year};
        pictures();
        EXPECT_NE(texts(sink.page), today);
        std::string kept = texts(sink.page);
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setPageNaming("/pages/", kContent + "/pages/", ".htm");
        advisor->setOptionPair(dir.path() + "/", "/_tmp/");
        pictures();
        EXPECT_EQ(texts(sink.page), kept);
    }
    pictures();
    EXPECT_EQ(texts(sink.page), today);
}

// A kept text is written again only while the sink keeps all its pictures;
// a rendering that reported an error is not kept; the least recently used
// rendering is given up first.
TEST(RenderedTextCache, KeepsWhatWasRecordedAndGivesItBackWhileItsFilesAreKept) {
    R_TestTempDir dir;
    RingSink sink(4);
    R_RenderedTextCache cache;
    std::string picture = dir.file("a.bmp");
    writeWholeFile(picture, "x");
    {
        R_RenderedTextCache::Recorder recorder(sink);
        recorder.putText("<p>text ");
        recorder.putChar('1');
        recorder.addTempFile(picture);
        cache.keep("key", recorder);
    }
    EXPECT_EQ(sink.page, "<p>text 1");
    sink.page.clear();
    EXPECT_FALSE(cache.replay("other", sink));
    EXPECT_FALSE(cache.replay("", sink));
    ASSERT_TRUE(cache.replay("key", sink));
    EXPECT_EQ(sink.page, "<p>text 1");

    sink.page.clear();
    std::remove(picture.c_str());
    EXPECT_FALSE(cache.replay("key", sink));
    EXPECT_EQ(sink.page, "");

    {
        R_RenderedTextCache::Recorder recorder(sink);
        recorder.putText("half");
        recorder.error(R_A_Output::kPictureNotSaved, "disk full");
        cache.keep("failed", recorder);
    }
    sink.page.clear();
    EXPECT_FALSE(cache.replay("failed", sink));

    for (size_t i = 0; i <= R_RenderedTextCache::kCapacity; ++i) {
        R_RenderedTextCache::Recorder recorder(sink);
        recorder.putText(std::to_string(i));
        cache.keep("k" + std::to_string(i), recorder);
    }
    EXPECT_EQ(cache.size(), R_RenderedTextCache::kCapacity);
    EXPECT_FALSE(cache.replay("k0", sink));
    EXPECT_TRUE(cache.replay("k1", sink));
}
