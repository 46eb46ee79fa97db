// Test support for the database commands: the minimal knowledge base, a
// settings store in a private folder, a scripted host, and databases filled
// with children whose names have Czech letters and who have many visits.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kb_fixture.h"
#include "pelam_security.h"
#include "r_a_registry.h"
#include "r_a_simpledb.h"
#include "r_file.h"
#include "r_filekeystore.h"
#include "r_proband.h"
#include "r_testtemp.h"
#include "scripted_ui_host.h"

class DatabaseCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kbtest::loadXmlText(kb, kbtest::minimalXml(), nullptr, "commands_minimal.xml"));
        settings = std::make_unique<R_A_Registry>(std::make_unique<R_FileKeyStore>(dir.path(), "key"),
                                                  dir.file("fallback.ini"));
    }

    std::unique_ptr<R_A_SimpleDB> open(const std::string& name, bool binary = true) {
        return std::make_unique<R_A_SimpleDB>(security, kb, dir.file(name), binary, nullptr);
    }

    static int add(R_A_SimpleDB& db, const std::string& name, int visits, const char* comment = "") {
        int i = db.addRecord(visits % 2);
        db.setText(i, 0, name.c_str());
        db.setText(i, 1, comment);
        R_Proband& p = *db.getProband(i);
        p.setDOB("1.1.2000");
        p.setAnamnesticValue("MOTHER_HEIGHT", R_Number(160.5));
        for (int v = 0; v < visits; ++v) {
            int r = p.addRecord(R_Number(), R_Date(1 + v % 28, 1 + (v / 28) % 12, 2001 + v / 336));
            p.setFollowedValue(r, "Height", R_Number(60.0 + v * 0.25));
            p.setFollowedValue(r, "WEIGHT", R_Number(6.0 + v * 0.125));
            if (v % 7 == 0) p.setRecordComment(r, "kontrola \x9A\x9D\x9E");
        }
        return i;
    }

    // Every child as one text: names, comments and the binary form of each
    // proband, so that two databases compare whole.
    static std::string contents(R_A_SimpleDB& db) {
        std::string all;
        for (int i = 0; i < db.getN(); ++i) {
            all += db.getText(i, 0).str() + "|" + db.getText(i, 1).str() + "|";
            std::string bytes(1 << 20, '\0');
            size_t written = 0;
            db.getProband(i)->writeBinaryBuffer(bytes.data(), written, bytes.size());
            all += std::to_string(written) + ":" + bytes.substr(0, written) + "\n";
        }
        return all;
    }

    R_TestTempDir dir;
    Pelam_Security security{0};
    R_File kb;
    std::unique_ptr<R_A_Registry> settings;
    ScriptedUiHost host;
};
