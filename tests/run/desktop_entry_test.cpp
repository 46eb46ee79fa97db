// The desktop's way to the launcher: the desktop entries validate, the entry
// of the launcher opens files of the child-record type with it, and that type
// (in a private MIME database built from the shipped definition) is given to
// a child's record file and not to a database file or other XML.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "r_processrunner.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

namespace {

const std::string kContent = PELAM_SOURCE_CONTENT;
const std::string kType = "application/x-pelam2002-proband";

// The value of key in the desktop entry's text ("" when missing).
std::string entryValue(const std::string& entry, const std::string& key) {
    size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return entry.substr(at, entry.find('\n', at) - at);
}

}  // namespace

TEST(DesktopEntry, EntriesValidateWithoutErrorsOrWarnings) {
    R_TestTempDir temp;
    for (const char* name : {"pelam2002.desktop", "pelam2002-run.desktop"}) {
        SCOPED_TRACE(name);
        std::string report = temp.file("report");
        auto result = R_ProcessRunner::runAndWait(
            {"/bin/sh", "-c", "desktop-file-validate \"$0\" > \"$1\" 2>&1", kContent + "/" + name, report});
        EXPECT_TRUE(result.succeeded()) << readWholeFile(report);
        std::string text = readWholeFile(report);
        EXPECT_EQ(text.find("error:"), std::string::npos) << text;
        EXPECT_EQ(text.find("warning:"), std::string::npos) << text;
    }
}

TEST(DesktopEntry, LauncherEntryOpensChildRecordsWithTheLauncher) {
    std::string entry = readWholeFile(kContent + "/pelam2002-run.desktop");
    EXPECT_EQ(entryValue(entry, "Exec"), "run %f");
    EXPECT_EQ(entryValue(entry, "MimeType"), kType + ";");
    EXPECT_EQ(entryValue(entry, "NoDisplay"), "true");
}

TEST(DesktopEntry, ChildRecordFilesGetTheirTypeAndDatabasesDoNot) {
    // A MIME database of the shipped definition only, in a private data
    // folder that this process's first content-type lookup reads.
    R_TestTempDir temp;
    fs::create_directories(temp.file("mime/packages"));
    fs::copy_file(kContent + "/pelam2002-mime.xml", temp.file("mime/packages/pelam2002-mime.xml"));
    ASSERT_TRUE(R_ProcessRunner::runAndWait({"update-mime-database", temp.file("mime")}).succeeded());
    R_TestEnv home("XDG_DATA_HOME", temp.path());
    R_TestEnv dirs("XDG_DATA_DIRS", temp.file("none"));

    const std::string record = "<p_record><p_name>Cyril</p_name><p_comment/><proband/></p_record>";
    struct Case {
        const char* id;
        std::string bytes;
        bool child;
    } cases[] = {
        {"record", record, true},
        {"record-after-declaration", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n" + record, true},
        {"record-after-declaration-crlf", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n" + record, true},
        {"database", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<!DOCTYPE p_database>\n<p_database>" +
                         record + "</p_database>\n", false},
        {"other-xml", "<?xml version=\"1.0\"?>\n<import_list></import_list>\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        gboolean uncertain = FALSE;
        gchar* type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(c.bytes.data()),
                                           c.bytes.size(), &uncertain);
        EXPECT_EQ(std::string(type) == kType, c.child) << type;
        g_free(type);
    }
}
