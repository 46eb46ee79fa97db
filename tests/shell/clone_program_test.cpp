// The clone for parents as a program: the build's clone list written by the
// clone command into a folder of its own. The copy starts there headless
// beside a running installed program, with its own settings file, settings
// key, knowledge base and pages, and shows the child of a record file.
#include <gtest/gtest.h>

#include "pelam_clone.h"
#include "program_process.h"
#include "r_a_registry.h"
#include "r_platformpaths.h"
#include "r_setupfilelist.h"

namespace {

std::string storedExe(const std::string& key) {
    R_A_Registry store(newMachineKeyStore(key), getUserFallbackFile());
    return store.getStringDefault("exe", "");
}

}  // namespace

TEST(CloneProgram, TheCloneRunsOnItsOwnBesideTheInstalledProgramAndShowsAChild) {
    // The installed program, under the product's own settings key.
    TempInstallation inst;
    installFixture(inst);
    std::vector<std::string> settings = baseSettings();
    settings.push_back("registry-key=j2002");
    inst.writeSettings(settings);
    R_SetupFileList record;
    record.add(std::string(), inst.file(R_SetupFileList::kFileName));
    ASSERT_TRUE(record.write(inst.file(R_SetupFileList::kFileName)));
    ProgramRun installed(inst, "installed");
    ASSERT_GT(installed.waitForPort(), 0) << installed.errors();

    R_BinaryObjectList list;
    ASSERT_TRUE(Pelam_Clone::load(fs::path(PELAM_CLONE_LIST).parent_path().string() + "/", list));
    const std::string clone = inst.file("clone");
    fs::create_directory(clone);
    ASSERT_EQ(Pelam_Clone::write(list, inst.file("pelam2002"), clone, [](int) {}), "");
    const std::string program = clone + "/" + Pelam_Clone::programName(list);
    writeWholeFile(inst.file("cyril.xml"),
                   "<p_record><p_name>Cyril</p_name><p_comment>pro rodi\xE8" "e</p_comment>"
                   "<proband><info sex=\"male\" dob=\"1.2.2020\"/><data/></proband></p_record>");

    // The copy serves on its own (a copy that handed its file to the
    // installed program would end without serving) and shows the child.
    ProgramRun run(inst, "clone", {inst.file("cyril.xml")}, program);
    int port = run.waitForPort();
    ASSERT_GT(port, 0) << run.errors();
    EXPECT_NE(port, installed.port());
    std::string url = run.waitForLine(1);
    std::string prefix = run.base() + "/temp?";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url << run.errors();
    std::string page = get(run, url.substr(prefix.size() - 6));
    EXPECT_NE(page.find("HTTP/1.1 200 OK"), std::string::npos) << page;
    EXPECT_NE(page.find("Cyril"), std::string::npos) << page;
    EXPECT_NE(get(run, "/htm?_page=start").find("HTTP/1.1 200 OK"), std::string::npos);

    // Its settings stay under a key of its own; the installed program's are
    // untouched.
    R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", inst.dir("etc"));
    R_TestEnv docs("PELAM_DOCUMENTS_DIR", inst.dir("docs"));
    EXPECT_EQ(storedExe("j2002"), inst.file("pelam2002"));
    EXPECT_EQ(run.terminate(), 0) << run.errors();
    EXPECT_EQ(storedExe("j2002"), inst.file("pelam2002"));
    EXPECT_EQ(installed.terminate(), 0) << installed.errors();
}
