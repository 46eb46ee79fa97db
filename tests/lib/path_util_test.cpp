// Path, argument and URL helpers.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>

#include "r_pathutil.h"
#include "r_testtemp.h"
#include "r_urlutil.h"

TEST(PathUtil, SplitPathAtTheLastSeparator) {
    // Expected split of each path. The directory part keeps its trailing separator, / or \, and a
    // path with no separator goes whole into dir with an empty name.
    const struct {
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {
        {"c:\\a\\b.txt", "c:\\a\\", "b.txt"},
        {"/opt/j2002/pelam2002", "/opt/j2002/", "pelam2002"},
        {"a/b\\c", "a/b\\", "c"},
        {"/opt/j2002/", "/opt/j2002/", ""},
        {"b.txt", "b.txt", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Nonempty starting values show that both outputs are replaced, not appended to.
        std::string dir = "x", name = "y";
        splitPath(c.path, dir, name);
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(name, c.name);
    }
}

// Only a dot after the last separator counts. Dots in folder names are skipped, only the last dot
// of the name is replaced, and a name with no dot gets one added.
TEST(PathUtil, SetExtensionLooksOnlyAtTheFileName) {
    const struct {
        const char* path;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"pelam2002.exe", "ini", "pelam2002.ini"},
        {"readme", "txt", "readme.txt"},
        {"/opt/pelam.v2/pelam2002", "ini", "/opt/pelam.v2/pelam2002.ini"},
        {"c:\\pelam.v2\\pelam2002.exe", "ini", "c:\\pelam.v2\\pelam2002.ini"},
        {"/opt/a.b/c.tar.gz", "ini", "/opt/a.b/c.tar.ini"},
        {"name.", "ini", "name.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        setExtension(path, c.ext);
        EXPECT_EQ(path, c.expected);
    }
}

// A trailing separator of either kind stops the append, so calling it twice still adds only one.
TEST(PathUtil, AddBackslashAppendsTheNativeSeparatorOnce) {
    std::string a = "/opt/j2002";
    addBackslash(a);
    EXPECT_EQ(a, "/opt/j2002/");
    addBackslash(a);
    EXPECT_EQ(a, "/opt/j2002/");
    std::string b = "c:\\j2002\\";
    addBackslash(b);
    EXPECT_EQ(b, "c:\\j2002\\");
}

// Leading blanks and tabs are skipped. A quote of either kind ends the argument at its matching
// quote or at the end of the text, while an unquoted argument runs to the end with its inner and
// trailing blanks. max caps the length of the result.
TEST(PathUtil, UnquoteTakesOneArgument) {
    // The literals with \x escapes are split so that a following letter such as e, itself a hex
    // digit, is not taken into the escape.
    const struct {
        const char* id;
        const char* src;
        size_t max;
        const char* expected;
    } cases[] = {
        {"double-quoted-with-blanks", "  \"C:\\My Files\\a.dat\" rest", 260, "C:\\My Files\\a.dat"},
        {"single-quoted", "'a b' c", 260, "a b"},
        {"unquoted-to-the-end", "\t a b ", 260, "a b "},
        {"unclosed-quote", "\"a b", 260, "a b"},
        {"leading-czech-letter-kept",
         "\xc8"
         "ern\xfd.dat",
         260,
         "\xc8"
         "ern\xfd.dat"},
        {"quoted-czech-name",
         "\"\xc8"
         "ern\xfd\"",
         260,
         "\xc8"
         "ern\xfd"},
        {"cut-to-max", "abcdef", 3, "abc"},
        {"empty", "   ", 260, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(unquote(c.src, c.max), c.expected);
    }
}

// fileExists is false for a folder and for the empty path; fileExistsIn takes a file name and a
// folder given with a trailing slash.
TEST(PathUtil, FileExistsOnlyForRegularFilesFolderExistsOnlyForFolders) {
    R_TestTempDir dir;
    writeWholeFile(dir.file("a.ini"), "x");
    EXPECT_TRUE(fileExists(dir.file("a.ini")));
    EXPECT_FALSE(fileExists(dir.file("b.ini")));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(fileExistsIn("a.ini", dir.path() + "/"));
    EXPECT_FALSE(fileExistsIn("b.ini", dir.path() + "/"));
    // Folders, a link to one among them.
    std::filesystem::create_directory_symlink(dir.path(), dir.file("link"));
    EXPECT_TRUE(folderExists(dir.path()));
    // A symbolic link to a folder counts as a folder.
    EXPECT_TRUE(folderExists(dir.file("link")));
    EXPECT_FALSE(folderExists(dir.file("a.ini")));
    EXPECT_FALSE(folderExists(dir.file("b.ini")));
    EXPECT_FALSE(folderExists(""));
}

TEST(PathUtil, ReadWholeFileKeepsEveryByteAndFailsWithoutAFile) {
    R_TestTempDir dir;
    // The bytes mix CR LF, NUL, 0xFF and 0x1A with a run past 65536 bytes, so a read that
    // translates line ends or stops early fails the compare.
    const std::string bytes = std::string("a\r\n\0\xff\x1a", 6) + std::string(70000, 'x') + "z";
    writeWholeFile(dir.file("a.bin"), bytes);
    writeWholeFile(dir.file("empty"), "");
    std::string out = "old";
    EXPECT_TRUE(readWholeFile(dir.file("a.bin"), out));
    EXPECT_EQ(out, bytes);
    EXPECT_TRUE(readWholeFile(dir.file("empty"), out));
    EXPECT_EQ(out, "");
    // A missing file, an empty path and a folder all fail, and out is cleared rather than left at
    // its old value.
    for (const std::string& bad : {dir.file("missing"), std::string(), dir.path()}) {
        SCOPED_TRACE(bad);
        out = "old";
        EXPECT_FALSE(readWholeFile(bad, out));
        EXPECT_EQ(out, "");
    }
}

// A % must be followed by exactly two hex digits, in either case; anything else fails the whole
// decode.
TEST(UrlUtil, PercentDecodeFailsOnEveryBrokenEscape) {
    const struct {
        const char* in;
        bool ok;
        std::string out;
    } cases[] = {
        {"", true, ""},
        {"a%20b", true, "a b"},
        {"%e1%C8", true, "\xe1\xc8"},
        {"%00x", true, std::string("\0x", 2)},
        {"%2541", true, "%41"},  // decoded once only
        {"+", true, "+"},        // a plus stays: this is a path, not a query
        {"%", false, ""},
        {"a%4", false, ""},
        {"%4g", false, ""},
        {"%g4", false, ""},
        {"%%41", false, ""},
        {"% 41", false, ""},
        {"%u010D", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out;
        EXPECT_EQ(percentDecode(c.in, out), c.ok);
        // On failure the output is not checked.
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

// Values 0 to 35 map to 0-9 and then to A-Z in upper case; anything outside that range gives -.
TEST(UrlUtil, HexDigitCoversBase36) {
    const struct {
        int value;
        char digit;
    } cases[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {15, 'F'}, {35, 'Z'}, {36, '-'}, {-1, '-'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(HexDigit(c.value), c.digit);
    }
}

TEST(UrlUtil, PathToFileUrlEscapesWhatAUrlCannotHold) {
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"C:\\Program Files\\a.htm", "file:///C:/Program%20Files/a.htm"},
        {"/home/ja/\xe1.htm", "file:///home/ja/%E1.htm"},
        {"/a/[x]{y}(z)_-.:#%~", "file:///a/[x]{y}(z)_-.:%23%25%7E"},
        {"", "file:///"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathToFileUrl(c.path), c.url);
    }
}
