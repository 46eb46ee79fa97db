// The packer and the updater as commands: what the packer packs reads back as
// the same files under their names, a refused or unreadable entry writes no
// package; the updater ends at once on a command line that is no address.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "r_binaryobjectlist.h"
#include "r_testtemp.h"

namespace {

// Runs pelam-pack with the arguments in the folder; its exit code.
int pack(const std::string& dir, const std::string& arguments) {
    std::string command = "cd '" + dir + "' && '" + PELAM_PACK + "' " + arguments + " 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Packer, PacksFilesUnderTheirPathsOrGivenNames) {
    R_TestTempDir temp;
    std::filesystem::create_directory(temp.file("sub"));
    writeWholeFile(temp.file("pelam2002"), "program");
    writeWholeFile(temp.file("sub/b.txt"), std::string("b\0\xFF", 3));
    ASSERT_EQ(pack(temp.path(), "u5.dat 'Verze 5' pelam2002 sub/b.txt=content/b.txt"), 0);
    R_BinaryObjectList package;
    ASSERT_TRUE(package.readFile(temp.file("u5.dat")));
    EXPECT_EQ(package.getName().str(), "Verze 5");
    ASSERT_EQ(package.getCount(), 2);
    EXPECT_EQ(package.getItemName(0).str(), "pelam2002");
    EXPECT_EQ(package.getItemName(1).str(), "content/b.txt");
    ASSERT_TRUE(package.saveItem(1, temp.file("out")));
    EXPECT_EQ(readWholeFile(temp.file("out")), std::string("b\0\xFF", 3));
}

TEST(Packer, StoresATitleTypedInUtf8InWindows1250) {
    R_TestTempDir temp;
    writeWholeFile(temp.file("a"), "a");
    ASSERT_EQ(pack(temp.path(), "u.dat 'Zl\xC3\xA1 verze \xE2\x80\x93 d\xC4\x9Bti' a"), 0);
    R_BinaryObjectList package;
    ASSERT_TRUE(package.readFile(temp.file("u.dat")));
    EXPECT_EQ(package.getName().str(), "Zl\xE1 verze \x96 d\xECti");
}

TEST(Packer, RefusedEntriesWriteNoPackage) {
    R_TestTempDir temp;
    writeWholeFile(temp.file("a"), "a");
    writeWholeFile(temp.file("empty"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"name climbs out", "a=../a"},
        {"absolute name", "a=/etc/a"},
        {"backslash", "a=data\\\\a"},
        {"missing source", "nothere"},
        {"empty source", "empty"},
    };
    for (const auto& [id, entry] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(pack(temp.path(), std::string("u.dat T a ") + entry), 1);
        EXPECT_FALSE(std::filesystem::exists(temp.file("u.dat")));
    }
    EXPECT_EQ(pack(temp.path(), "u.dat T"), 2) << "usage";
}

TEST(UpdaterProgram, CommandLineThatIsNoAddressEndsAtOnceWithoutAWindow) {
    // Without a display: an address would need the window (exit code 1); any
    // other command line ends before that with exit code 0.
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"/tmp/u1.dat", 0},
        {"'c:\\update\\u1.dat'", 0},
        {"http://127.0.0.1:1/update/u1.dat", 1},
    };
    for (const auto& [arguments, code] : cases) {
        SCOPED_TRACE(arguments);
        std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + PELAM_UPDATE + "' " + arguments +
                              " 2>/dev/null";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), code);
    }
}
