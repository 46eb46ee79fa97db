// Request parameters: parsing of a request's query, the values as pages read
// them, and links built from a parameter set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "r_a_cgiparameters.h"
#include "r_testclock.h"
#include "r_testtemp.h"

namespace {
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Collects the generic pairs in index order, so the comparisons also check their order and any
// duplicates.
Pairs pairsOf(const R_A_CGIParameters& p) {
    Pairs out;
    for (int i = 0; i < p.getCount(); ++i) out.emplace_back(p.getName(i), p.getValue(i));
    return out;
}

// Maps each defined known type index to its value; undefined types are left out, so an empty map
// means none is defined, while a type defined with an empty value still shows as "".
std::map<int, std::string> knownOf(const R_A_CGIParameters& p) {
    std::map<int, std::string> out;
    for (int t = 0; t < R_A_Parameters::_parTypeCount; ++t)
        if (p.isDefined(t)) out[t] = p.get(t);
    return out;
}

// The buffer has one spare byte past size, and all of it is filled with '#'; the result is read up
// to the zero byte that buildLink writes. Whether the whole link fitted is ignored here.
std::string linkOf(const R_A_CGIParameters& p, const char* textId, size_t size = 4096) {
    std::vector<char> buffer(size + 1, '#');
    p.buildLink(textId, buffer.data(), size);
    return buffer.data();
}

// Exit status 0 means python3 runs and urllib.parse imports; the tests that compare with Python
// skip when it does not.
bool pythonAvailable() { return std::system("python3 -c 'import urllib.parse' >/dev/null 2>&1") == 0; }

// Two lowercase digits per byte, high half first; for example byte 0xE1 gives "e1". Reading
// through unsigned char keeps bytes above 127 from indexing below the table.
std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Reads digit pairs back into bytes; a trailing odd digit is dropped because the loop needs i + 1
// < size, so "41e" gives "A".
std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Runs a Python function of one text on each input (bytes passed as hex, the
// text read as Latin-1 so that every byte stands for itself); the outputs.
std::vector<std::string> runPython(const std::string& function, const std::vector<std::string>& inputs) {
    // Inputs travel through a file as one hex line each, so any byte, including a newline or zero,
    // reaches Python unchanged.
    R_TestTempDir dir;
    std::string in = dir.file("in.txt");
    std::string script = dir.file("f.py");
    std::string text;
    for (const std::string& s : inputs) text += hexOf(s) + "\n";
    writeWholeFile(in, text);
    // The given code must define f. Each line is turned back into bytes and read as Latin-1 text,
    // f is applied, and the result is encoded as Latin-1 and printed as hex. If f returns a
    // character above U+00FF, the encode raises and the script stops early; callers catch this by
    // checking how many outputs came back.
    writeWholeFile(script, "import sys, urllib.parse\n" + function +
                               "\nfor line in open(sys.argv[1]):\n"
                               "    s = bytes.fromhex(line.strip()).decode('latin-1')\n"
                               "    print(f(s).encode('latin-1').hex())\n");
    std::vector<std::string> out;
    // If the pipe cannot be opened, the result is empty, and the callers' size checks then fail.
    std::FILE* p = ::popen(("python3 " + script + " " + in).c_str(), "r");
    if (!p) return out;
    // A printed line longer than this buffer would be split by fgets into several entries. That
    // would also show up in the callers' count checks.
    char line[65536];
    while (std::fgets(line, sizeof line, p)) {
        std::string hex = line;
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
        out.push_back(unhex(hex));
    }
    ::pclose(p);
    return out;
}

// One parse case: id for the trace, query text, expected page, known values by type index (11 is
// _page, 3 is _p_name), and generic pairs in order.
struct ParseCase {
    const char* id;
    const char* text;
    std::string page;
    std::map<int, std::string> known;
    Pairs pairs;
};
}  // namespace

TEST(CgiParameters, ParsesPageKnownParametersAndPairs) {
    // The cases fix these decoding rules. Names are matched ignoring case, and the first duplicate
    // known name wins. '+' becomes a blank and %XX becomes the byte. %00 and %u0000 are dropped.
    // Non-hex digits count as 0, so %4z gives 0x40 '@'. An escape too short to complete is kept as
    // written. Names are not decoded. Generic duplicates are all kept. In the cases shown, %u010D
    // and %U010c give 0xE8 and 0xC8, other non-ASCII %u letters give '_', and %u0041 gives 'A'.
    const ParseCase cases[] = {
        {"page-known-and-generic", "/htm?_page=start&_random=5", "/htm", {{11, "start"}}, {{"_random", "5"}}},
        {"names-ignore-case-first-wins", "/htm?_PAGE=a&_page=b", "/htm", {{11, "a"}}, {}},
        {"no-question-mark", "_page=x&a=1", "", {{11, "x"}}, {{"a", "1"}}},
        {"plus-and-escape", "/p?v=1+2%2B3", "/p", {}, {{"v", "1 2+3"}}},
        {"zero-byte-dropped", "/p?v=%00b", "/p", {}, {{"v", "b"}}},
        {"wide-czech-letter", "/p?v=%u010D%U010c", "/p", {}, {{"v", "\xe8\xc8"}}},
        {"wide-other-letters", "/p?v=%u0416%u01FF%u0041", "/p", {}, {{"v", "__A"}}},
        {"wide-zero-dropped", "/p?v=%u0000x", "/p", {}, {{"v", "x"}}},
        {"non-hex-digits-count-0", "/p?v=%zz1%4z", "/p", {}, {{"v", "1@"}}},
        {"malformed-pieces-ignored", "/p?=x&abc&&a=", "/p", {}, {{"a", ""}}},
        {"hash-escaped-and-literal", "/p?v=%23a&w=x#y", "/p", {}, {{"v", "#a"}, {"w", "x#y"}}},
        {"short-escape-at-end", "/p?v=a%4", "/p", {}, {{"v", "a%4"}}},
        {"lone-percent-at-end", "/p?v=a%", "/p", {}, {{"v", "a%"}}},
        {"short-wide-escape-at-end", "/p?v=%u01", "/p", {}, {{"v", "%u01"}}},
        {"short-escape-before-ampersand", "/p?v=%4&w=1", "/p", {}, {{"v", "%4"}, {"w", "1"}}},
        {"name-not-decoded", "/p?A%20b=1", "/p", {}, {{"A%20b", "1"}}},
        {"czech-name",
         "/temp?_p_name=Vuz+Nov%E1%E8ek&_page=/temp",
         "/temp",
         {{3,
           "Vuz Nov\xe1\xe8"
           "ek"},
          {11, "/temp"}},
         {}},
        {"page-only", "/htm?", "/htm", {}, {}},
        {"second-question-mark-in-value", "/a?b=?c", "/a", {}, {{"b", "?c"}}},
        {"equals-in-value", "/a?b=c=d", "/a", {}, {{"b", "c=d"}}},
        {"duplicate-generic-pairs-kept", "/a?x=1&x=2", "/a", {}, {{"x", "1"}, {"x", "2"}}},
    };
    R_A_CGIParameters p;
    // A first parse fills the object with a page, a known value and a pair. The first case passes
    // only if parse replaces all three rather than adding to them.
    p.parse("/old?_p_id=@1&y=2", nullptr);  // parse clears what was held before
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Every case passes "ctx", so each parse must also replace the null context left by the
        // first parse.
        p.parse(c.text, "ctx");
        EXPECT_EQ(p.getPage(), c.page);
        EXPECT_EQ(knownOf(p), c.known);
        EXPECT_EQ(pairsOf(p), c.pairs);
        EXPECT_STREQ(p.getContext(), "ctx");
    }
}

TEST(CgiParameters, DecodesValuesAsUrllibDoes) {
    // The comparison is with unquote_plus using Latin-1, which maps each %XX to one byte and
    // leaves incomplete escapes as they are.
    if (!pythonAvailable()) GTEST_SKIP() << "python3 not available";
    // Values in the domain both decoders share: no %00, no %u, hex digits only.
    const std::vector<std::string> values = {
        "1+2%2B3", "x%23y", "%E1%E8ek", "a%4", "a%", "%", "%41%42%7e", "100%25", "+%20+", "a#b", "%2",
    };
    std::vector<std::string> expected =
        runPython("f = lambda s: urllib.parse.unquote_plus(s, encoding='latin-1')", values);
    // Stops before indexing expected if Python returned fewer lines than there are values.
    ASSERT_EQ(expected.size(), values.size());
    R_A_CGIParameters p;
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        // Prefixing "/p?v=" makes each value the only generic pair.
        p.parse("/p?v=" + values[i], nullptr);
        ASSERT_EQ(p.getCount(), 1);
        EXPECT_EQ(p.getValue(0), expected[i]);
    }
}

TEST(CgiParameters, LinksOfEveryByteReadBackInUrllibAndInParse) {
    if (!pythonAvailable()) GTEST_SKIP() << "python3 not available";
    std::string every;
    // Bytes 1 to 255 only, because parse drops %00.
    for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
    R_A_CGIParameters p;
    p.setPage("/temp");
    p.setValue(R_A_Parameters::kPName, every);
    p.addPair("x", "a#b&c=d e");
    // Escaping can take up to three characters per byte, so 255 bytes need at most 765; 8192
    // leaves ample room for the rest of the link.
    std::string link = linkOf(p, nullptr, 8192);
    // Everything after the first '?'; the page "/temp" contains none.
    std::string query = link.substr(link.find('?') + 1);
    // Pairs are joined as name=value with '|' into one line. The whole joined text is then
    // compared, so the '|' inside every cannot be confused with a separator.
    std::vector<std::string> python = runPython(
        "f = lambda s: '|'.join(k + '=' + v for k, v in urllib.parse.parse_qsl(s, keep_blank_values=True, "
        "encoding='latin-1'))",
        {query});
    ASSERT_EQ(python.size(), 1u);
    // The known _p_name comes before the generic pair. The '#', '&', '=' and blank in the pair's
    // value must all be escaped so that parse_qsl keeps them.
    EXPECT_EQ(python[0], "_p_name=" + every + "|x=a#b&c=d e");

    R_A_CGIParameters back;
    back.parse(link, nullptr);
    EXPECT_EQ(back.get(R_A_Parameters::kPName), every);
    EXPECT_EQ(pairsOf(back), (Pairs{{"x", "a#b&c=d e"}}));
}

TEST(CgiParameters, KeepsAtMostAThousandGenericPairs) {
    std::string query = "/p?";
    // 1001 pairs; with the limit, n1000 is dropped and n0 to n999 stay in order.
    for (int i = 0; i < 1001; ++i) query += "n" + std::to_string(i) + "=" + std::to_string(i) + "&";
    R_A_CGIParameters p;
    p.parse(query, nullptr);
    ASSERT_EQ(p.getCount(), 1000);
    EXPECT_EQ(p.getName(999), "n999");
    EXPECT_EQ(p.getValue(0), "0");
}

TEST(CgiParameters, GetSafeReplacesHtmlCharactersWithinTheBuffer) {
    R_A_CGIParameters p;
    // Per the expected output: '<' and '>' become '(' and ')', both quote kinds become '~', and
    // '&' becomes '^'.
    p.parse("/p?_p_name=%3Cb%3E%22x%22%26'y'%3C/b%3E&_p_cmt=", nullptr);
    char buffer[64];
    // getSafe returns a pointer to the zero byte it wrote, which lets callers keep appending.
    char* end = p.getSafe(R_A_Parameters::kPName, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "(b)~x~^~y~(/b)");
    EXPECT_EQ(end, buffer + std::strlen(buffer));

    // A tight buffer holds size - 1 characters and the zero byte, nothing more.
    char tight[6];
    std::memset(tight, '#', sizeof tight);
    // With size 4, the result is three characters and a zero. tight[4] keeps its '#', showing
    // nothing is written past size.
    end = p.getSafe(R_A_Parameters::kPName, tight, 4);
    EXPECT_STREQ(tight, "(b)");
    EXPECT_EQ(end, tight + 3);
    EXPECT_EQ(tight[4], '#');

    // A defined empty value and an undefined type both give an empty string and return the buffer
    // start.
    EXPECT_EQ(p.getSafe(R_A_Parameters::kPCmt, buffer, sizeof buffer), buffer);  // defined, empty
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(p.getSafe(R_A_Parameters::kMCmt, buffer, sizeof buffer), buffer);  // undefined
    EXPECT_STREQ(buffer, "");
}

TEST(CgiParameters, BuildLinkWritesPageKnownParametersThenPairs) {
    R_A_CGIParameters p;
    // The link is the page, then '?', then known values in type order, then pairs, each followed
    // by '&'. A non-null textId replaces _t_id; null keeps the parsed one.
    p.parse("/htm?x=a+b&_p_id=@12&_t_id=old", nullptr);
    EXPECT_EQ(linkOf(p, "t1"), "/htm?_p_id=@12&_t_id=t1&x=a+b&");
    EXPECT_EQ(linkOf(p, nullptr), "/htm?_p_id=@12&_t_id=old&x=a+b&");

    R_A_CGIParameters temp;
    // Values are escaped again: a blank as '+', 0xE1 as %E1 and '#' as %23, while '/' in _page
    // stays. _p_name (type 3) comes before _page (type 11).
    temp.parse("/temp?_p_name=Vuz+Nov%E1%E8ek&_page=/temp&note=%231", nullptr);
    EXPECT_EQ(linkOf(temp, nullptr), "/temp?_p_name=Vuz+Nov%E1%E8ek&_page=/temp&note=%231&");

    R_A_CGIParameters noPage;
    // With no page, neither a page nor '?' is written, only the pairs.
    noPage.addPair("a", "1");
    EXPECT_EQ(linkOf(noPage, nullptr), "a=1&");
}

TEST(CgiParameters, BuildLinkInATightBufferKeepsWholePairsAndSaysSo) {
    R_A_CGIParameters p;
    p.parse("/htm?_p_id=@12&x=a%E1b", nullptr);
    // The full link is 23 characters, so it fits, and true is returned, only when size is at least
    // 24.
    const std::string full = "/htm?_p_id=@12&x=a%E1b&";
    // Only whole pieces are written. For size 16 to 23 the result is "/htm?_p_id=@12&" (15
    // characters plus the zero), for 6 to 15 it is "/htm?", for 1 to 5 it is empty, and for 0
    // nothing is written.
    for (size_t size = 0; size <= full.size() + 1; ++size) {
        SCOPED_TRACE(size);
        // Four spare '#' bytes catch any write at or past size.
        std::vector<char> buffer(size + 4, '#');
        bool whole = p.buildLink(nullptr, buffer.data(), size);
        EXPECT_EQ(whole, size > full.size());
        EXPECT_EQ(buffer[size], '#');  // nothing written at or beyond size bytes
        // With size 0 not even a zero byte is written, so the buffer is not read as text.
        if (size == 0) continue;
        std::string got = buffer.data();
        std::string expected = size > full.size()                             ? full
                               : size > std::string("/htm?_p_id=@12&").size() ? "/htm?_p_id=@12&"
                               : size > std::string("/htm?").size()           ? "/htm?"
                                                                              : "";
        EXPECT_EQ(got, expected);
    }
}

TEST(CgiParameters, EncodeUrlEscapesBlanksAndNeverCutsAnEscape) {
    char buffer[32];
    // Unlike buildLink, a blank becomes %20. A byte above 127 becomes uppercase %XX and '/' is
    // kept.
    EXPECT_TRUE(R_A_CGIParameters::encodeUrl("a b#c/\xe1", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "a%20b%23c/%E1");
    std::memset(buffer, '#', sizeof buffer);
    // In 5 bytes, "ab" fits, but "%20" would need three more characters plus the zero, so the
    // escape is left out whole and false is returned.
    EXPECT_FALSE(R_A_CGIParameters::encodeUrl("ab c", buffer, 5));
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(buffer[5], '#');
}

TEST(CgiParameters, NumbersCommandsPagesAndTheDateOfTheRequest) {
    // FixedClock supplies the date that getToday reports.
    r_test::FixedClock clock(5, 3, 2004);
    R_A_CGIParameters p;
    // The page and the command are compared ignoring case, and only as whole words: "del" does not
    // match "Delete".
    p.parse("/HTM?_cmd=Delete&_top=12.7&_order=x&_srch=?", nullptr);
    EXPECT_TRUE(p.isPage("/htm"));
    EXPECT_FALSE(p.isPage("/htm2"));
    EXPECT_TRUE(p.isCommand("delete"));
    EXPECT_FALSE(p.isCommand("del"));
    EXPECT_TRUE(p.isNumber(R_A_Parameters::kTop));
    // "12.7" counts as a number and is read as 12; a value that is not a number gives -1.
    EXPECT_EQ(p.getInteger(R_A_Parameters::kTop), 12);
    EXPECT_FALSE(p.isNumber(R_A_Parameters::kOrder));
    EXPECT_EQ(p.getInteger(R_A_Parameters::kOrder), -1);
    EXPECT_FALSE(p.isNumber(R_A_Parameters::kSrch));  // "?" is the unknown value
    EXPECT_EQ(p.getInteger(R_A_Parameters::kSrch), -1);
    EXPECT_FALSE(p.isNumber(R_A_Parameters::kPId));
    // Only indices 0 to 16 are known types, so -1 and 17 are never defined.
    EXPECT_FALSE(p.isDefined(-1));
    EXPECT_FALSE(p.isDefined(17));
    EXPECT_EQ(p.getToday(), R_Date(5, 3, 2004));

    R_A_CGIParameters none;
    EXPECT_FALSE(none.isCommand("delete"));
    EXPECT_EQ(none.getPage(), "");
}

TEST(CgiParameters, KnownTypeNamesByIndex) {
    // The known names by type index; findType maps each back to its index, ignoring case, and
    // gives -1 for names not in this list.
    const char* const names[] = {"_p_id",  "_m_id",   "_t_id",      "_p_name", "_p_dob",      "_p_sex",
                                 "_p_cmt", "_m_date", "_m_age",     "_m_cmt",  "_cmd",        "_page",
                                 "_srch",  "_order",  "_errorpage", "_top",    "_graph_width"};
    for (int i = 0; i < R_A_Parameters::_parTypeCount; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(R_A_CGIParameters::getTypeName(i), names[i]);
        EXPECT_EQ(R_A_CGIParameters::findType(names[i]), i);
    }
    EXPECT_EQ(R_A_CGIParameters::findType("_PAGE"), 11);
    EXPECT_EQ(R_A_CGIParameters::findType("_random"), -1);
}

namespace {
// A parameter set that keeps the default link of the interface.
class PlainParameters : public R_A_Parameters {
public:
    char* getSafe(int, char* buffer, size_t) const override { return buffer; }
    const std::string& getPage() const override { return empty_; }
    const char* getContext() const override { return nullptr; }
    bool isDefined(int) const override { return false; }
    const std::string& get(int) const override { return empty_; }
    int getCount() const override { return 0; }
    const std::string& getName(int) const override { return empty_; }
    const std::string& getValue(int) const override { return empty_; }
    R_Date getToday() const override { return R_Date(); }

private:
    // Held in the object so the references returned stay valid.
    std::string empty_;
};
}  // namespace

TEST(Parameters, DefaultLinkCopiesTheTextIdTerminated) {
    PlainParameters p;
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The default link copies textId, cut to size - 1 characters plus a zero. "text1" in 4 bytes
    // gives "tex" and false; null gives an empty string and true.
    EXPECT_TRUE(p.buildLink("t1", buffer, 4));
    EXPECT_STREQ(buffer, "t1");
    EXPECT_FALSE(p.buildLink("text1", buffer, 4));
    EXPECT_STREQ(buffer, "tex");
    EXPECT_EQ(buffer[4], '#');
    EXPECT_TRUE(p.buildLink(nullptr, buffer, 4));
    EXPECT_STREQ(buffer, "");
}

TEST(CgiParametersDeathTest, PreconditionsAreChecked) {
    R_A_CGIParameters p;
    // After this parse the page is set and there is exactly one pair, so index 1 and setPage both
    // break their preconditions.
    p.parse("/p?a=1", nullptr);
    char buffer[8];
    EXPECT_DEATH(p.get(R_A_Parameters::kPId), "isDefined\\(par\\)");
    EXPECT_DEATH(p.getName(1), "index >= 0 && index < var_count");
    EXPECT_DEATH(p.setPage("/q"), "!page");
    EXPECT_DEATH(p.getSafe(17, buffer, sizeof buffer), "index >= 0 && index < R_A_Parameters::_parTypeCount");
    EXPECT_DEATH(p.setValue(-1, "x"), "ix >= 0 && ix < R_A_Parameters::_parTypeCount");
}
