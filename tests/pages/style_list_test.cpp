// The style list: loading style.ini in file order with its size limits, and
// the choice of a default style for a screen width.
#include <gtest/gtest.h>

#include "r_a_stylelist.h"
#include "r_testtemp.h"

namespace {
// Each load writes style.ini into a fresh temporary directory and builds the list from that one
// file.
class StyleListFile : public ::testing::Test {
protected:
    // Overwrites the same file on every call, so each case reads only its own text.
    R_A_StyleList load(const std::string& text) {
        writeWholeFile(dir_.file("style.ini"), text);
        return R_A_StyleList(dir_.file("style.ini"));
    }
    R_TestTempDir dir_;
};
}  // namespace

TEST_F(StyleListFile, StylesKeepFileOrderNamesAndFiles) {
    // The file holds a ';' comment line and a min-size line between two styles. Only the two key =
    // file lines become styles, and the braced key keeps its non-ASCII bytes without the braces.
    R_A_StyleList list =
        load("; styles\n{Velk\xe9 p\xedsmo} = big.css\nmin-size = 1000\nNormal = normal.css\n");
    ASSERT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.getName(0).str(), "Velk\xe9 p\xedsmo");  // a braced key
    EXPECT_EQ(list.getFile(0).str(), "big.css");
    EXPECT_EQ(list.getName(1).str(), "Normal");
    EXPECT_EQ(list.getFile(1).str(), "normal.css");
}

// A file that does not exist gives an empty list, and the style chosen for any width is still
// index 0.
TEST_F(StyleListFile, MissingFileGivesNoStyles) {
    R_A_StyleList list(dir_.file("none.ini"));
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getStyleForSize(1024), 0);
}

TEST_F(StyleListFile, StyleForScreenWidth) {
    struct Case {
        const char* id;
        const char* file;
        int width;
        int style;
    };
    // Each case gives a style index for a width. In "min-limit-missed" the minimum 1000 belongs to
    // a only, so width 999 skips a and takes b (1). In "limits-ignore-case" a needs at least 1000
    // and b at most 900, so 950 fails both and takes c (2). In "none-qualifies" every style fails
    // and index 0 is returned. Two styles without limits split at 1000: below it gives 1, from it
    // gives 0.
    const Case cases[] = {
        {"two-styles-narrow", "large=l.css\nsmall=s.css\n", 800, 1},
        {"two-styles-999", "large=l.css\nsmall=s.css\n", 999, 1},
        {"two-styles-1000", "large=l.css\nsmall=s.css\n", 1000, 0},
        {"two-styles-wide", "large=l.css\nsmall=s.css\n", 1280, 0},
        {"two-styles-limits-not-read", "max-size=500\nlarge=l.css\nsmall=s.css\n", 1280, 0},
        {"first-without-limits-wins", "a=a.css\nmin-size=1000\nb=b.css\nc=c.css\n", 1200, 0},
        {"min-limit-met", "min-size=1000\na=a.css\nb=b.css\nc=c.css\n", 1000, 0},
        {"min-limit-missed", "min-size=1000\na=a.css\nb=b.css\nc=c.css\n", 999, 1},
        {"max-limit-met", "max-size=800\na=a.css\nmin-size=801\nb=b.css\nc=c.css\n", 800, 0},
        {"max-limit-missed", "max-size=800\na=a.css\nmin-size=801\nb=b.css\nc=c.css\n", 801, 1},
        {"limits-ignore-case", "MIN-SIZE=1000\na=a.css\nMax-Size=900\nb=b.css\nc=c.css\n", 950, 2},
        {"none-qualifies", "min-size=2000\na=a.css\nmin-size=2000\nb=b.css\nmax-size=100\nc=c.css\n", 640, 0},
        {"limit-without-number-is-0", "max-size=x\na=a.css\nmin-size=wide\nb=b.css\nc=c.css\n", 640, 1},
        {"one-style", "only=o.css\n", 320, 0},
    };
    // "limit-without-number-is-0": max-size=x reads as 0, so a fails at 640. min-size=wide reads
    // as 0, so b passes and the result is 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(load(c.file).getStyleForSize(c.width), c.style);
    }
}

// Limits that follow the last style belong to no style, so they neither add a style nor stop index
// 0 from being chosen.
TEST_F(StyleListFile, LimitsAfterTheLastStyleAreIgnored) {
    R_A_StyleList list = load("a=a.css\nb=b.css\nc=c.css\nmin-size=5000\nmax-size=10\n");
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.getStyleForSize(640), 0);
}

// At 640 the large style misses its minimum and the next style, which has no limit, wins (1). At
// 1600 the large style qualifies (0).
TEST_F(StyleListFile, LimitsApplyToTheNextStyleOnly) {
    // The large style gets the minimum; the small one after it has no limit.
    R_A_StyleList list = load("min-size=1000\nlarge=l.css\nsmall=s.css\nthird=t.css\n");
    EXPECT_EQ(list.getStyleForSize(640), 1);
    EXPECT_EQ(list.getStyleForSize(1600), 0);
}

// On an empty list index 0 is already outside the list, and getFile stops the process with the
// failed condition in its message.
TEST(StyleListDeathTest, IndexOutsideTheListBreaksThePrecondition) {
    R_A_StyleList list;
    EXPECT_DEATH(list.getFile(0), "i >= 0 && i < count");
}

// Reads the style.ini shipped in the content directory, which holds exactly one style.
TEST(BundledStyleList, NamesItsStyleInFull) {
    R_A_StyleList list(std::string(PELAM_CONTENT_DIR) + "/style.ini");
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getName(0).str(), "Standardn\xED");
    EXPECT_EQ(list.getFile(0).str(), "pelam.css");
}
