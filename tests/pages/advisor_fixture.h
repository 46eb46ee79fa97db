// Test support for the page advisor: a page sink that records the page and
// the errors, and a fixture with the pages' knowledge base, a small database
// in a private folder, a page folder and an advisor configured over them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pelam_advisor.h"
#include "r_a_cgiparameters.h"
#include "r_a_errorreporter.h"
#include "r_a_output.h"
#include "r_a_setupfile.h"
#include "r_a_simpledb.h"
#include "r_file.h"
#include "r_proband.h"
#include "r_sex.h"
#include "r_supertextfactory.h"
#include "r_testsecurity.h"
#include "r_testclock.h"
#include "r_testtemp.h"
#include "r_utf8.h"
#include "r_xmlentities.h"
#include "r_testdata.h"

namespace pagetest {

// A page's Windows-1250 text in UTF-8, for comparing with the tests' literals.
inline std::string toUtf8(const std::string& cp1250) { return cp1250ToUtf8(cp1250); }

inline std::string dataPath(const std::string& name) {
    return testDataPath(name);
}

// A page sink that keeps everything in memory.
class RecordingOutput : public R_A_Output {
public:
    void error(int code, const char* text) override { errors.emplace_back(code, text ? text : "n/a"); }
    void begin() override {
        ++begins;
        page.clear();
    }
    void putChar(char c) override { page.push_back(c); }
    void end() override { ++ends; }
    void addTempFile(std::string_view name) override { tempFiles.emplace_back(name); }

    std::string page;
    std::vector<std::string> tempFiles;
    std::vector<std::pair<int, std::string>> errors;
    int begins = 0;
    int ends = 0;
};

// The request date of every test: 1.6.2024.
inline R_Date today() { return R_Date(1, 6, 2024); }

class AdvisorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        R_A_ErrorReporter reporter;
        ASSERT_TRUE(kb.LoadXML(dataPath(knowledgeBaseName()), &reporter)) << reporter.getText();
        openDatabase();
    }

    virtual std::string knowledgeBaseName() const { return "pages/pages_kb.xml"; }

    // (Re)creates the database object over the database file and a new
    // advisor over it.
    void openDatabase() {
        advisor.reset();
        db.reset();  // a second database object on the file would be read only
        db = std::make_unique<R_A_SimpleDB>(security, kb, dir.file("children.dat"), true, nullptr);
        advisor = std::make_unique<Pelam_Advisor>(kb, *db);
        advisor->setDefaultPage("start");
        advisor->setPageNaming("http://127.0.0.1/pages/", dir.path() + "/", ".htm");
        advisor->setStartValue("http://127.0.0.1/kb/");
        advisor->setOptionPair(dir.path() + "/", "http://127.0.0.1/temp/");
    }

    // Adds a record and returns its index after naming it.
    int addChild(const char* name, int sex, const char* comment = "") {
        int index = db->addRecord(sex);
        db->setText(index, R_A_Database::kCommentText, comment);
        db->setText(index, R_A_Database::kNameText, name);
        return index;
    }

    // Three children: "Adam" (boy, born 1.6.2020, mother 165 cm, spontaneous
    // delivery, two visits), "Bara" (girl, no visit) and "Cyril" (no sex).
    void fillThree() {
        int a = addChild("Adam", r_sex::kMale, "prvni");
        R_Proband& adam = *db->getProband(a);
        adam.setDOB("1.6.2020");
        adam.setAnamnesticValue("MOTHER_HEIGHT", R_Number(165));
        adam.setAnamnesticValue("DELIVERY", R_Number(1));
        int r = adam.addRecord(R_Number(), R_Date(1, 6, 2021));
        adam.setFollowedValue(r, "HEIGHT", R_Number(75.25));
        adam.setFollowedValue(r, "WEIGHT", R_Number(9.5));
        r = adam.addRecord(R_Number(), R_Date(1, 12, 2022));
        adam.setFollowedValue(r, "HEIGHT", R_Number(90));
        adam.setFollowedValue(r, "HEALTH", R_Number(1));
        adam.setRecordComment(r, "kontrola");
        addChild("Bara", r_sex::kFemale);
        addChild("Cyril", r_sex::kUndefined);
        ASSERT_TRUE(db->save());
    }

    void writePage(const std::string& name, const std::string& text) {
        writeWholeFile(dir.file(name + ".htm"), text);
    }

    // Serves path?query and returns the page (empty when nothing was written).
    std::string request(const std::string& pathAndQuery) {
        out = RecordingOutput();
        params.parse(pathAndQuery, "ctx");
        advisor->handleRequest(params, out, settings);
        return out.page;
    }

    // Runs template text as the page "t" with the query.
    std::string render(const std::string& text, const std::string& query = "") {
        writePage("t", text);
        return request("/htm?_page=t&" + query);
    }

    std::string order() const { return std::to_string(advisor->getRequestCounter().getId()); }
    // The id text that pages carry for the record named name, or at index.
    std::string idOf(const char* name) const { return idAt(db->findByName(name)); }
    std::string idAt(int index) const {
        char buffer[R_A_Security::kIdTextSize];
        db->getIdText(index, "ctx", buffer);
        return buffer;
    }

    r_test::FixedClock clock{1, 6, 2024};  // today() for every request
    R_TestTempDir dir;
    R_File kb{&R_SuperTextFactory::instance()};
    R_TestSecurity security;  // ids "@N" without a run
    std::unique_ptr<R_A_SimpleDB> db;
    std::unique_ptr<Pelam_Advisor> advisor;
    R_A_SetupFile settings;
    R_A_CGIParameters params;
    RecordingOutput out;
};

// The fixture on the knowledge base with texts (pages/texts_kb.xml) and the
// three children of fillThree().
class TextsFixture : public AdvisorFixture {
protected:
    std::string knowledgeBaseName() const override { return "pages/texts_kb.xml"; }
    void SetUp() override {
        AdvisorFixture::SetUp();
        fillThree();
    }
};

}  // namespace pagetest
