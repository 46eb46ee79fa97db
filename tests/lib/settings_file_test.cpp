// The settings file: line syntax of the reader, key tables, integer values,
// defaults for unset keys.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "r_a_setupfile.h"
#include "r_a_setupreader.h"
#include "r_testtemp.h"

namespace {
using Entries = std::vector<std::pair<std::string, std::string>>;

// Reads entries in file order until readEntry returns false, keeping duplicate entries and entries
// that no key table knows.
Entries readAll(const std::string& path) {
    Entries out;
    R_A_SetupReader reader(path);
    while (reader.readEntry()) out.emplace_back(reader.getKey(), reader.getValue());
    return out;
}

struct LineCase {
    const char* id;
    std::string text;
    Entries expected;
};
}  // namespace

// Each case writes one file and expects the entries that the reader yields, in order.
TEST(SetupReader, ReadsEntriesByTheLineRules) {
    const std::string longValue(9000, 'x');
    const std::string longKey(70, 'k');
    // After leading blanks, a line starting with # or ; is a comment, and a line with no = yields
    // nothing. A braced value runs across lines; each line is trimmed, blank lines are dropped,
    // and text after the closing brace is lost. A backslash escapes the next character. Unless
    // braced, a key ends early and the text between it and = is skipped. Keys are cut to 65
    // characters and values to 8192. An unclosed brace keeps its value only when the file ends
    // without a final line break.
    const LineCase cases[] = {
        {"plain", "port-number = 8080\n", {{"port-number", "8080"}}},
        {"blanks-around-value", "html-header =   <h1>@1</h1> \t\n", {{"html-header", "<h1>@1</h1>"}}},
        {"comments-and-blank-lines", "  # x = 1\n;y=2\n\n \t \nport-number 80\nz=3\n", {{"z", "3"}}},
        {"braced-multi-line",
         "html-document-start = {\n<html>\n  \n<body>\n}\n",
         {{"html-document-start", "<html>\n<body>"}}},
        {"escaped-brace-in-braced-value", "a = {a\\}b}\n", {{"a", "a}b"}}},
        {"rest-after-closing-brace-dropped", "a = {x} tail\nb=2\n", {{"a", "x"}, {"b", "2"}}},
        {"braced-lines-trimmed", "a = {   first  \n   second  }\n", {{"a", "first\nsecond"}}},
        {"empty-first-braced-line", "a={\n\nx\n}\n", {{"a", "x"}}},
        {"escapes-in-plain-value", "a = x\\;y\\\\z\n", {{"a", "x;y\\z"}}},
        {"braced-key", "{my key!} = v\n", {{"my key!", "v"}}},
        {"key-then-junk-before-equals", "port-number:x = 5\n", {{"port-number", "5"}}},
        {"empty-value", "a =\n", {{"a", ""}}},
        {"empty-key", "= 5\n", {{"", "5"}}},
        {"crlf-line-ends", "a = 1\r\nb = {\r\nx\r\ny}\r\n", {{"a", "1"}, {"b", "x\ny"}}},
        {"no-final-line-break", "a=1", {{"a", "1"}}},
        {"open-brace-at-end-after-line-break", "a=1\nb={x\ny\n", {{"a", "1"}}},
        {"open-brace-at-end-without-line-break", "b={x\ny", {{"b", "x\ny"}}},
        {"code-page-bytes-kept", "a = \xe8\xc8\xa0\n", {{"a", "\xe8\xc8\xa0"}}},
        {"key-cut-to-65", longKey + "=1\n", {{std::string(65, 'k'), "1"}}},
        {"value-cut-to-8192", "a=" + longValue + "\nb=1\n", {{"a", std::string(8192, 'x')}, {"b", "1"}}},
        // The tail of an overlong line is not read as a line of its own.
        {"tail-of-overlong-line-is-no-entry",
         "a=" + std::string(40000, 'y') + " c=2\nb=1\n",
         {{"a", std::string(8192, 'y')}, {"b", "1"}}},
    };
    // One temporary folder is reused, and the file is rewritten for each case.
    R_TestTempDir dir;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = dir.file("case.ini");
        writeWholeFile(path, c.text);
        EXPECT_EQ(readAll(path), c.expected);
    }
}

TEST(SetupReader, NoFileReadsNothing) {
    R_TestTempDir dir;
    // An empty path and a missing file both read as no entries, without error.
    EXPECT_TRUE(readAll("").empty());
    EXPECT_TRUE(readAll(dir.file("missing.ini")).empty());
}

// Code 2 is port-number, 68 is registry-key and 15 is startup-flags, by the tables checked in
// KeyTablesMatchTheirCodes.
TEST(SetupFile, KeysIgnoreCaseAndTheLastEntryWins) {
    R_TestTempDir dir;
    std::string path = dir.file("pelam2002.ini");
    writeWholeFile(path,
                   "Port-Number = 8080\nport-number=80\nREGISTRY-KEY = a\nregistry-key = j2003\n"
                   "unknown-key = 5\n");
    R_A_SetupFile setup(path);
    // Port-Number and port-number are the same key, so the later 80 replaces 8080.
    EXPECT_EQ(setup.getInt(2, 9999), 80);
    EXPECT_STREQ(setup.getString(68, "j2002"), "j2003");
    // unknown-key fills no slot, and startup-flags, which is never set, keeps the caller's
    // default.
    EXPECT_EQ(setup.getInt(15, -1), -1);
}

// The leading sign and digits are taken and the rest is ignored. No digits gives 0, not the
// default, and a value beyond the int range clamps to INT_MAX or INT_MIN.
TEST(SetupFile, IntegerKeysTakeTheLeadingNumberClamped) {
    const struct {
        const char* id;
        const char* value;
        int expected;
    } cases[] = {
        {"plain", "42", 42},
        {"trailing-text", "12abc", 12},
        {"sign", "-7", -7},
        {"plus", "+5", 5},
        {"no-number", "abc", 0},
        {"overflow", "99999999999", INT_MAX},
        {"underflow", "-99999999999", INT_MIN},
    };
    R_TestTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string path = dir.file("n.ini");
        writeWholeFile(path, std::string("log-level = ") + c.value + "\n");
        // Code 19 is log-level.
        EXPECT_EQ(R_A_SetupFile(path).getInt(19, 3), c.expected);
    }
}

// Codes 50 and 72 are date-format and home-page-url; a null default comes back as null.
TEST(SetupFile, UnsetKeysGiveTheCallersDefault) {
    R_TestTempDir dir;
    R_A_SetupFile missing(dir.file("missing.ini"));
    EXPECT_STREQ(missing.getString(50, "%d.%m.%Y"), "%d.%m.%Y");
    EXPECT_EQ(missing.getString(72, nullptr), nullptr);
    EXPECT_EQ(missing.getInt(2, 9999), 9999);

    // A key set to the empty text is set: the default does not apply.
    std::string path = dir.file("empty.ini");
    writeWholeFile(path, "home-page-url =\n");
    EXPECT_STREQ(R_A_SetupFile(path).getString(72, "x"), "");
}

// set looks a key name up in both tables, ignoring case. A text key stores the value as given, an
// integer key stores only its leading number, and an unknown name is taken without an abort.
TEST(SetupFile, SetTakesTextKeysAsTextAndIntegerKeysAsNumbers) {
    R_A_SetupFile setup;
    setup.set("HTML-HEADER", "<h1>@1</h1>");
    setup.set("port-number", "8080x");
    setup.set("no-such-key", "1");
    // Code 17 is html-header.
    EXPECT_STREQ(setup.getString(17, ""), "<h1>@1</h1>");
    EXPECT_EQ(setup.getInt(2, 0), 8080);
    // setString and setInt replace a value by its code, including a value put there by set.
    setup.setString(17, "<h2>");
    EXPECT_STREQ(setup.getString(17, ""), "<h2>");
    setup.setInt(2, 1);
    EXPECT_EQ(setup.getInt(2, 0), 1);
}

// The position of each name in its table is its code. The counts must equal _intCodeCount and
// _strCodeCount, no name may appear in both tables, and lookup ignores case but does not match a
// prefix.
TEST(SetupFile, KeyTablesMatchTheirCodes) {
    const char* const intKeys[] = {
        "graph-in-sd",
        "knowledge-file-binary",
        "port-number",
        "graph-optimal-width",
        "graph-target-width",
        "graph-x-indent",
        "graph-axis-tick",
        "proband-file-binary",
        "graph-bitmap-text-double",
        "graph-cell-height",
        "graph-cell-width",
        "graph-y-indent",
        "allow-local-only",
        "graph-small-mark-width",
        "graph-mark-width",
        "startup-flags",
        "auxogram-spacer-height",
        "auxogram-spacer-width",
        "table-inverted-column-count",
        "log-level",
        "probands-per-page",
        "graph-arrow-width",
        "internet-exchange-type",
        "vector-big-font-height",
        "vector-small-font-height",
        "version",
    };
    const char* const stringKeys[] = {
        "knowledge-file-name",
        "temp-dir",
        "graph-extension",
        "html-document-start",
        "html-document-end",
        "html-block-begin",
        "html-block-end",
        "html-paragraph-begin",
        "html-paragraph-end",
        "html-font-bold-on",
        "html-font-bold-off",
        "html-font-normal-on",
        "html-font-normal-off",
        "html-font-italics-on",
        "html-font-italics-off",
        "html-anchor",
        "html-numeric-result",
        "html-header",
        "html-subheader",
        "html-hrule",
        "html-table-begin",
        "html-table-end",
        "html-table-header-row-begin",
        "html-table-row-begin",
        "html-table-header-row-end",
        "html-table-row-end",
        "html-table-header-cell-begin",
        "html-table-cell-begin",
        "html-table-header-cell-end",
        "html-table-cell-end",
        "html-table-header-separator",
        "html-table-separator",
        "html-table-data",
        "html-image",
        "graph-color-background",
        "graph-color-axis",
        "graph-color-refdata-main",
        "graph-color-refdata-other",
        "graph-color-raster-small",
        "graph-color-raster-big",
        "graph-color-unused...",
        "graph-color-refdata-background",
        "graph-color-data-primary",
        "graph-color-data-secondary",
        "graph-color-target",
        "graph-color-data-background",
        "graph-color-analysis-background",
        "graph-color-data-names",
        "html-graph",
        "page-default",
        "date-format",
        "page-directory",
        "page-extension",
        "proband-data-file",
        "image-directory",
        "image-url-base",
        "graph-directory",
        "graph-url-base",
        "image-extension",
        "html-table-inverted-begin",
        "html-table-inverted-end",
        "html-table-data-empty",
        "html-anchor-external",
        "win-shutdown-title",
        "html-table-inverted-between",
        "html-table-inverted-headercolumn-end",
        "html-table-inverted-headercolumn-begin",
        "html-table-inverted-separator",
        "registry-key",
        "knowledge-base-dir",
        "ie-print-template",
        "ie-style-list",
        "home-page-url",
        "window-title",
        "internet-exchange-url",
        "internet-exchange-name",
        "internet-exchange-page",
        "vector-font-name",
        "temp-proband-page",
        "temp-proband-error-page",
        "temp-proband-text",
        "html-upper-index",
        "graph-sd-append",
    };
    // These are checked first, so a count mismatch stops the test before the loops can read past
    // either array.
    ASSERT_EQ(std::size(intKeys), size_t(R_A_Setup::_intCodeCount));
    ASSERT_EQ(std::size(stringKeys), size_t(R_A_Setup::_strCodeCount));
    for (int i = 0; i < R_A_Setup::_intCodeCount; ++i) {
        SCOPED_TRACE(intKeys[i]);
        EXPECT_EQ(R_A_SetupFile::findIntKey(intKeys[i]), i);
        EXPECT_EQ(R_A_SetupFile::findStringKey(intKeys[i]), -1);
    }
    for (int i = 0; i < R_A_Setup::_strCodeCount; ++i) {
        SCOPED_TRACE(stringKeys[i]);
        EXPECT_EQ(R_A_SetupFile::findStringKey(stringKeys[i]), i);
        EXPECT_EQ(R_A_SetupFile::findIntKey(stringKeys[i]), -1);
    }
    EXPECT_EQ(R_A_SetupFile::findIntKey("port-numbe"), -1);
    EXPECT_EQ(R_A_SetupFile::findIntKey("PORT-NUMBER"), 2);
}

// A code outside its table aborts, and the message names the condition that failed.
TEST(SetupFileDeathTest, CodesOutsideTheTablesAreRefused) {
    R_A_SetupFile setup;
    EXPECT_DEATH(setup.getInt(R_A_Setup::_intCodeCount, 0), "code >= 0 && code < R_A_Setup::_intCodeCount");
    EXPECT_DEATH(setup.getString(-1, ""), "code >= 0 && code < R_A_Setup::_strCodeCount");
}
