// The clone for parents as a program: written by the clone command from a
// small list into a folder of its own, it starts there headless with its own
// settings file, settings key and knowledge base, and shows the one child
// whose record came with it.
#include <gtest/gtest.h>

#include <memory>

#include "pelam_clone.h"
#include "program_process.h"
#include "r_a_registry.h"
#include "r_platformpaths.h"

namespace {

// A list as the build ships it, reduced to what the test needs: the parents'
// settings (first, so the program copy is named "parents"), the knowledge
// base, the page templates and the child's record, all as plain names.
R_BinaryObjectList parentsList(const TempInstallation& inst) {
    const std::string pages = std::string(std::getenv("PELAM_TEST_DATA")) + "/shell/pages/";
    writeWholeFile(inst.file("parents.ini"),
                   "log-level=3\r\nport-number=0\r\npage-default=echo\r\npage-directory=\r\n"
                   "knowledge-file-name=advisor.xml\r\nregistry-key=j2002parents\r\n");
    writeWholeFile(inst.file("temp.htm"), "<html><body>child=[$get-proband-name]</body></html>");
    writeWholeFile(inst.file("child.xml"),
                   "<p_record><p_name>Cyril</p_name><p_comment>pro rodi\xE8" "e</p_comment>"
                   "<proband><info sex=\"male\" dob=\"1.2.2020\"/><data/></proband></p_record>");
    R_BinaryObjectList list;
    list.setName("Velbrana 2005 pro rodi\xE8" "e");
    EXPECT_TRUE(list.addFile(inst.file("parents.ini"), "parents.ini"));
    EXPECT_TRUE(list.addFile(contentDir() + "/advisor.xml", "advisor.xml"));
    EXPECT_TRUE(list.addFile(pages + "echo.htm", "echo.htm"));
    EXPECT_TRUE(list.addFile(inst.file("temp.htm"), "temp.htm"));
    EXPECT_TRUE(list.addFile(pages + "temperr.htm", "temperr.htm"));
    EXPECT_TRUE(list.addFile(inst.file("child.xml"), "child.xml"));
    return list;
}

std::string storedExe(const std::string& key) {
    R_A_Registry store(newMachineKeyStore(key), getUserFallbackFile());
    return store.getStringDefault("exe", "");
}

}  // namespace

TEST(CloneProgram, TheCloneRunsOnItsOwnAndShowsTheOneChild) {
    TempInstallation inst;
    installFixture(inst);
    // The list is read back from its file, as the clone command reads it.
    ASSERT_TRUE(parentsList(inst).writeFile(inst.file(Pelam_Clone::kListFile)));
    R_BinaryObjectList list;
    ASSERT_TRUE(Pelam_Clone::load(inst.root() + "/", list));
    const std::string clone = inst.file("clone");
    fs::create_directory(clone);
    ASSERT_EQ(Pelam_Clone::write(list, inst.file("pelam2002"), clone, [](int) {}), "");

    ProgramRun run(inst, "clone", {clone + "/child.xml"}, clone + "/parents");
    int port = run.waitForPort();
    ASSERT_GT(port, 0) << run.errors();
    std::string url = run.waitForLine(1);
    std::string prefix = "http://127.0.0.1:" + std::to_string(port) + "/temp?";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url << run.errors();
    EXPECT_NE(get(run, url.substr(prefix.size() - 6)).find("child=[Cyril]"), std::string::npos);

    // It keeps its settings under its own key, apart from the program it was
    // cloned from.
    R_TestEnv machine("PELAM_MACHINE_SETTINGS_DIR", inst.dir("etc"));
    R_TestEnv docs("PELAM_DOCUMENTS_DIR", inst.dir("docs"));
    EXPECT_EQ(storedExe("j2002parents"), clone + "/parents");
    EXPECT_EQ(storedExe("j2002test"), "");
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}
