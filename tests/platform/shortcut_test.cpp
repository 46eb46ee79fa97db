// Shortcuts as desktop entries: the text (UTF-8, a quoted Exec that keeps
// blanks, special characters and a UTF-8 path as they stand), the file written whole, and the entries
// passing desktop-file-validate.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "r_processrunner.h"
#include "r_shortcut.h"
#include "r_testtemp.h"

namespace {
bool valid(const std::string& file) { return R_ProcessRunner::runAndWait({"desktop-file-validate", file}).succeeded(); }
}  // namespace

// The program's file name is the window class of the entry: the desktop
// groups the program's windows under it.
TEST(Shortcut, EntryTextQuotesTheProgramAndWritesUtf8) {
    struct Case {
        const char* id;
        std::string program;
        std::string categories;
        std::string exec;
        std::string tail;
    } cases[] = {
        {"plain", "/opt/pelam2002/pelam2002", "", "Exec=\"/opt/pelam2002/pelam2002\"\n", "StartupWMClass=pelam2002\n"},
        {"categories", "/opt/pelam2002/pelam2002", "Science;MedicalSoftware;",
         "Exec=\"/opt/pelam2002/pelam2002\"\n",
         "Categories=Science;MedicalSoftware;\nStartupWMClass=pelam2002\n"},
        {"blank-and-non-ascii", "/home/u/m\xC5\xAFj program/p \xC4\x8D", "",
         "Exec=\"/home/u/m\xC5\xAFj program/p \xC4\x8D\"\n", "StartupWMClass=p \xC4\x8D\n"},
        {"specials", "/a\"b$c`d%e\\f", "", "Exec=\"/a\\\\\"b\\\\$c\\\\`d%%e\\\\\\\\f\"\n", "StartupWMClass=f\n"},
    };
    R_TestTempDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text = desktopEntryText({"R\xF9st", "D\xECti", c.program, std::string(), c.categories});
        EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nVersion=1.0\nName=R\xC5\xAFst\nComment=D\xC4\x9Bti\n" +
                            c.exec + "Terminal=false\n" + c.tail);
        writeWholeFile(temp.file("e.desktop"), text);
        EXPECT_TRUE(valid(temp.file("e.desktop")));
    }
}

TEST(Shortcut, CreateShortcutNamesTheEntryAfterItsFileAndMarksItExecutable) {
    R_TestTempDir temp;
    const std::string link = temp.file("Velbrana 2005.desktop");
    ASSERT_TRUE(createShortcut("/opt/p/pelam2002", link, "Hodnocen\xED r\xF9stu"));
    EXPECT_EQ(readWholeFile(link),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Velbrana 2005\n"
              "Comment=Hodnocen\xC3\xAD r\xC5\xAFstu\nExec=\"/opt/p/pelam2002\"\nTerminal=false\n"
              "StartupWMClass=pelam2002\n");
    struct stat st {};
    ASSERT_EQ(::stat(link.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_TRUE(valid(link));
}

TEST(Shortcut, EntryWithIconAndNoCommentValidates) {
    R_TestTempDir temp;
    ASSERT_TRUE(writeDesktopEntry(temp.file("u.desktop"), {"Odinstalovat", "", "/opt/p/setup", "/opt/p/icon.svg"}));
    std::string text = readWholeFile(temp.file("u.desktop"));
    EXPECT_EQ(text.find("Comment="), std::string::npos);
    EXPECT_NE(text.find("Icon=/opt/p/icon.svg\n"), std::string::npos);
    EXPECT_TRUE(valid(temp.file("u.desktop")));
}

TEST(Shortcut, FailsWithoutAFolderOrAFileName) {
    R_TestTempDir temp;
    EXPECT_FALSE(createShortcut("/p", temp.file("no/such/x.desktop"), ""));
    EXPECT_FALSE(createShortcut("/p", "", ""));
}

// A desktop file written over an existing one gets the mode asked for, not
// the old file's: a menu entry must stay executable, a type file must not
// become so.
TEST(Shortcut, RewrittenFileGetsTheModeAskedForNotTheOldOne) {
    struct Case {
        const char* id;
        unsigned before;
        bool entry;  // writeDesktopEntry (0755), else writeDesktopFile with 0644
        unsigned after;
    } cases[] = {
        {"entry-over-plain-file", 0644, true, 0755},
        {"plain-file-over-entry", 0755, false, 0644},
    };
    R_TestTempDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string file = temp.file(std::string(c.id) + ".desktop");
        writeWholeFile(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        ASSERT_TRUE(c.entry ? writeDesktopEntry(file, {"R\xF9st", "", "/opt/p/pelam2002", ""})
                            : writeDesktopFile(file, "[Desktop Entry]\n", 0644));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
}
