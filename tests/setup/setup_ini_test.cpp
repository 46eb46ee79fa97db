// The installer's setup.ini: entries, defaults, colours, paths.
#include <gtest/gtest.h>

#include "r_a_setupini.h"
#include "r_testtemp.h"

namespace {
// Writes the text as setup.ini in the temporary folder and loads it, leaving load's result for the
// tests to check through isLoaded.
R_A_SetupIni loaded(const R_TestTempDir& temp, const std::string& text) {
    writeWholeFile(temp.file("setup.ini"), text);
    R_A_SetupIni ini;
    ini.load(temp.file("setup.ini"));
    return ini;
}
}  // namespace

// Keys match without regard to case, and the first of two keys wins. A braced value spans lines,
// its lines are joined with CR LF, "\}" gives a literal brace, and a lone "}" ends the value.
TEST(SetupIni, ReadsEntriesFirstMatchWinsWithoutCaseAndBracedValuesGetCrLf) {
    R_TestTempDir temp;
    R_A_SetupIni ini = loaded(temp,
                              "; comment\r\n"
                              "Window-Title=Instalace\r\n"
                              "window-title=second\r\n"
                              "eula={first line\r\n"
                              "second \\} line\r\n"
                              "}\r\n");
    EXPECT_TRUE(ini.isLoaded());
    EXPECT_EQ(ini.get("WINDOW-TITLE", "x"), "Instalace");
    EXPECT_EQ(ini.get("eula", ""), "first line\r\nsecond } line");
    EXPECT_TRUE(ini.has("eula"));
    EXPECT_FALSE(ini.has("files"));
    EXPECT_EQ(ini.get("files", "def"), "def");
}

// When the file is missing, load returns false and every getter returns the default it was given.
TEST(SetupIni, MissingFileLeavesEveryKeyAtItsDefault) {
    R_TestTempDir temp;
    R_A_SetupIni ini;
    EXPECT_FALSE(ini.load(temp.file("missing.ini")));
    EXPECT_FALSE(ini.isLoaded());
    EXPECT_EQ(ini.getInt("main-bitmap-x", 32), 32);
    EXPECT_EQ(ini.getColour("main-background", 0xFF0000u), 0xFF0000u);
}

// Only the leading digits count, so "12abc" gives 12. "0" gives the default 32, like text with no
// digits.
TEST(SetupIni, IntegersAndColours) {
    R_TestTempDir temp;
    R_A_SetupIni ini = loaded(temp,
                              "main-bitmap-x=0\n"
                              "main-bitmap-y=12abc\n"
                              "main-text-x=none\n"
                              "main-background=#102030\n"
                              "main-text-color=Maroon\n"
                              "other=nosuchcolour\n");
    struct Case {
        const char* key;
        int def;
        int expected;
    } ints[] = {{"main-bitmap-x", 32, 32}, {"main-bitmap-y", 32, 12}, {"main-text-x", 200, 200}, {"missing", 7, 7}};
    for (const Case& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.getInt(c.key, c.def), c.expected);
    }
    // red + green * 256 + blue * 65536
    EXPECT_EQ(ini.getColour("main-background", 0), 0x10u + 0x20u * 256 + 0x30u * 65536);
    EXPECT_EQ(ini.getColour("main-text-color", 0), 176u + 48u * 256 + 96u * 65536);
    // An unknown colour name falls back to the default.
    EXPECT_EQ(ini.getColour("other", 123), 123u);
}

// Only the first setBaseDir takes effect and a separator is appended to it. Relative paths from
// getPath are joined to that base.
TEST(SetupIni, BaseDirIsSetOnceWithSeparatorAndPathsResolveAgainstIt) {
    R_TestTempDir temp;
    R_A_SetupIni ini = loaded(temp, "main-bitmap=pics/logo.bmp\n");
    ini.setBaseDir("/media/cd");
    ini.setBaseDir("/elsewhere/");
    EXPECT_EQ(ini.getBaseDir(), "/media/cd/");
    EXPECT_EQ(ini.getPath("main-bitmap"), "/media/cd/pics/logo.bmp");
}
