// The XML reader: order of events, raw inner text, collection by depth,
// attributes, character references, messages with their line prefixes, long
// texts and tags, files with either line end, and robustness on damaged input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "r_a_errorreporter.h"
#include "r_xmlbuffer.h"
#include "r_xmlencoding.h"
#include "r_xmlinputfile.h"
#include "r_xmlparameters.h"
#include "r_xmlparser.h"
#include "xml_test_support.h"

namespace {
using Events = std::vector<std::string>;

struct Parsed {
    bool ok;
    Events events;
    std::vector<std::string> messages;
};

// Each call builds its own recipient, reporter and parser, so no state carries from one case to
// the next. It parses the text in memory with the same initial size of 8192 that the long-text
// test steps past, and returns the result, the events in order and every message collected.
Parsed parse(const std::string& doc, std::vector<std::string> paths) {
    RecordingRecipient r(std::move(paths));
    CollectingReporter rep;
    R_XMLParser p(8192, &rep);
    bool ok = p.parseString(doc, r);
    return {ok, r.events, rep.messages};
}
}  // namespace

TEST(XMLReader, DeliversEventsInDocumentOrder) {
    Parsed a = parse("<r><v>1</v><v>2</v></r>", {"r:v"});
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.events, (Events{"r:v=1", "r:v=2"}));

    // A path that begins with '<' asks for the opening event of an element and one that begins
    // with '>' asks for its closing event; both carry an empty text. The declaration and the
    // comment raise nothing.
    Parsed b = parse("<?xml version='1.0'?><!-- c --><r><v>1</v><v>2</v></r>", {"<r", "r:v", ">r"});
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(b.events, (Events{"<r=", "r:v=1", "r:v=2", ">r="}));
}

TEST(XMLReader, HandsOverRawInnerTextAndNoEventsInsideIt) {
    // Once r:v collects, its inner markup comes over exactly as written, attributes and comment
    // included. The paths r:v:b and <r:v:b lie inside the collected element, so they raise no
    // event of their own.
    Parsed a = parse("<r><v>a\n  <b x=\"1\">c</b> <!-- n --></v></r>", {"r:v", "r:v:b", "<r:v:b"});
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.events, (Events{"r:v=a\n  <b x=\"1\">c</b> <!-- n -->"}));
}

TEST(XMLReader, EndsCollectionAtTheCollectingElementNotANestedOneOfTheSameName) {
    // The nested <v> is part of the collected text. Collection ends only at the </v> that matches
    // the depth of the outer <v>, so "x<v>y</v>z" is one event and the last <v> starts a second
    // one.
    Parsed a = parse("<r><v>x<v>y</v>z</v><v>w</v></r>", {"r:v"});
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.events, (Events{"r:v=x<v>y</v>z", "r:v=w"}));
}

TEST(XMLReader, DispatchesStandaloneElementsAndInnerClosingEventsAsSpecified) {
    // Standalone elements and closing events are raised also inside a
    // collected element; opening events are not.
    Parsed a = parse("<r><s/><v>a<s/><b></b></v></r>", {"r:s", "r:v", "r:v:s", "<r:v:b", ">r:v:b"});
    // The collected text is handed over only at </v>. The standalone r:v:s and the closing >r:v:b,
    // raised while collecting, therefore come before r:v in the events.
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.events, (Events{"r:s=", "r:v:s=", ">r:v:b=", "r:v=a<s/><b></b>"}));
}

TEST(XMLReader, MatchesPathsExactlyAndCaseSensitively) {
    // Only the second element matches. <V> differs in case, "v" alone is not a full path from the
    // root, and the third element's path is r:x:v.
    Parsed a = parse("<r><V>1</V><v>2</v><x><v>3</v></x></r>", {"r:v", "v"});
    EXPECT_EQ(a.events, (Events{"r:v=2"}));
}

TEST(XMLReader, ReportsStructuralErrorsAndStops) {
    struct Case {
        const char* id;
        std::string doc;
        const char* message;
        Events events;
    };
    const Case cases[] = {
        {"empty", "", "no input data", {}},
        {"lt-in-tag", "<r><v>a</v><v<</v></r>", "unexpected opening char", {"r:v=a"}},
        {"lt-in-text", "<r><v>a<b</v><v>b</v></r>", "unexpected opening char", {}},
        {"gt-in-text", "<r>a > b<v>1</v></r>", "unexpected closing char", {}},
        {"unfinished-tag", "<r><v>1</v><v", "unfinished tag", {"r:v=1"}},
        {"missing-end", "<r><v>1</v>", "unfinished structure (missing end tags)", {"r:v=1"}},
        {"wrong-end", "<r><v>1</x><v>2</v></r>", "wrong structure: x", {}},
        {"end-without-open", "</r>", "wrong structure: r", {}},
        {"invalid-tag", "<r>< v>1</v></r>", "wrong tag type [< v>]", {}},
        {"empty-tag", "<r><></r>", "wrong tag type [<>]", {}},
    };
    // Events raised before the error stay. In lt-in-tag, r:v=a was already handed over. In
    // lt-in-text and wrong-end, the error lies inside the first collected text, so nothing was
    // raised.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Parsed a = parse(c.doc, {"r:v"});
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(a.events, c.events);
    }
}

TEST(XMLReader, ReportsRecipientErrorsAndReadsOn) {
    RecordingRecipient r({"<r", "r:v", ">r", "r:s"});
    r.failOn = {{"<r", "open bad"}, {"r:v", "text bad"}, {">r", "close bad"}, {"r:s", "alone bad"}};
    CollectingReporter rep;
    R_XMLParser p(8192, &rep);
    // A message returned by process does not stop the reading. It is reported with a prefix naming
    // the tag where it arose, every later event still comes, and only the result turns false. A
    // failed r:v text is named after its closing </v>.
    EXPECT_FALSE(p.parseString("<r><v>1</v><s/><v>2</v></r>", r));
    EXPECT_EQ(r.events, (Events{"<r=", "r:v=1", "r:s=", "r:v=2", ">r="}));
    EXPECT_EQ(rep.messages, (std::vector<std::string>{
                                "data error opening block <r...>: open bad",
                                "data error closing block </v>: text bad",
                                "data error processing standalone tag <s../>: alone bad",
                                "data error closing block </v>: text bad",
                                "data error processing block <r>: close bad",
                            }));
}

TEST(XMLReader, StartsEachParseAfresh) {
    RecordingRecipient r({"r:v"});
    CollectingReporter rep;
    R_XMLParser p(8192, &rep);
    // The first document never closes its <v>, so it raises nothing. The second parse then
    // succeeds, which shows that no open elements were kept from the failed one.
    EXPECT_FALSE(p.parseString("<r><v>1", r));
    EXPECT_TRUE(p.parseString("<r><v>2</v></r>", r));
    EXPECT_EQ(r.events, (Events{"r:v=2"}));
}

TEST(XMLReader, WorksWithoutReporter) {
    RecordingRecipient r({"r:v"});
    // A null reporter is accepted; the failure then shows only in the return value.
    R_XMLParser p(8192, nullptr);
    EXPECT_FALSE(p.parseString("<r><v>", r));
}

TEST(XMLReader, ParsesAttributesAsSpecified) {
    struct Case {
        const char* id;
        std::string tag;
        std::vector<std::string> attributes;  // "name=value", newest first
    };
    const Case cases[] = {
        {"plain", "<a x=\"1\" y=2>", {"y=2", "x=1"}},
        {"no-equals-ends-list", "<a b c=\"1\">", {}},
        {"single-quotes", "<a b='1'>", {}},
        {"later-same-name-first", "<a x=\"1\" x=\"2\">", {"x=2", "x=1"}},
        {"spaces-around-equals", "<a x = \"1 2\" >", {"x=1 2"}},
        {"standalone", "<a x=\"1\"/>", {"x=1"}},
        {"bare-value-before-slash", "<a x=1/>", {"x=1"}},
        {"unterminated-quote-stops-at-tag-end", "<a x=\"abc>", {"x=abc"}},
        {"decoded", "<a t=\"&quot;a&quot; &amp; &lt;b&gt; &#x10D;\">", {"t=\"a\" & <b> \xE8"}},
    };
    // The expected lists show the rules. Attributes come newest first. The first name without '='
    // ends the list, and a single-quoted value also leaves it empty. An unquoted value ends at '/'
    // or the end of the tag, and an unclosed quote ends at '>'. Values are decoded, so &#x10D;
    // becomes the single byte 0xE8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_XMLParameters params;
        params.pushElement(c.tag);
        std::vector<std::string> got;
        // pushElement parses the tag with no parser around it. selectFirst and selectNext then
        // walk the attribute list of the innermost open element, and each returns false when no
        // attribute is left.
        const R_XMLAttributes& attrs = params.getAttributes();
        for (bool more = attrs.selectFirst(); more; more = attrs.selectNext())
            got.push_back(attrs.getName() + "=" + attrs.getValue());
        EXPECT_EQ(got, c.attributes);
    }
}

TEST(XMLReader, AnswersAttributeQueriesOverOpenElements) {
    R_XMLParameters p;
    p.pushElement("<db version=\"1\" id=\"outer\">");
    p.pushElement("<rec id=\"inner\" sex=\"male\">");
    // getParam searches from the innermost element outward: "id" comes from rec, while "version",
    // which only db has, is still found. Names are matched case-sensitively.
    EXPECT_STREQ(p.getParam("id"), "inner");
    EXPECT_STREQ(p.getParam("version"), "1");
    EXPECT_EQ(p.getParam("ID"), nullptr);
    EXPECT_STREQ(p.getParamOf("id", "db"), "outer");
    EXPECT_EQ(p.getParamOf("sex", "db"), nullptr);
    EXPECT_TRUE(p.hasParam("sex", "rec"));
    EXPECT_FALSE(p.hasParam("sex", "nothing"));
    // The two-argument isParam compares the value across all open elements; the three-argument
    // form compares it only on the named element. Both compare case-sensitively.
    EXPECT_TRUE(p.isParam("id", "outer"));
    EXPECT_FALSE(p.isParam("id", "Outer"));
    EXPECT_TRUE(p.isParam("id", "db", "outer"));
    EXPECT_FALSE(p.isParam("id", "db", "inner"));
    // After popElement, the outer element's values show again and rec's attributes are gone. The
    // stack path, joined with ':' and prefixed with '<', is then just "<db".
    p.popElement();
    EXPECT_STREQ(p.getParam("id"), "outer");
    EXPECT_EQ(p.getParam("sex"), nullptr);
    EXPECT_EQ(p.getStack().path(':', '<'), "<db");
}

TEST(XMLReader, ClassifiesTags) {
    struct Case {
        const char* tag;
        int kind;
    };
    const Case cases[] = {
        {"<a>", R_XMLParameters::elementBegin},
        {"<a x=\"1\">", R_XMLParameters::elementBegin},
        {"</a>", R_XMLParameters::elementEnd},
        {"<a/>", R_XMLParameters::elementStandalone},
        {"<a x=1 />", R_XMLParameters::elementStandalone},
        {"<!DOCTYPE x>", R_XMLParameters::ignored},
        {"<?xml?>", R_XMLParameters::ignored},
        {"<!-- a -->", R_XMLParameters::ignored},
        {"<>", R_XMLParameters::invalid},
        {"</>", R_XMLParameters::invalid},
        {"< a>", R_XMLParameters::invalid},
        {"<1a>", R_XMLParameters::invalid},
        {"</1>", R_XMLParameters::invalid},
        {"a", R_XMLParameters::invalid},
    };
    // checkTag judges a tag by its form alone. Doctype, processing instructions and comments are
    // ignored. A name must follow '<' or '</' directly and must not start with a digit. A text
    // that does not start with '<' is invalid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(R_XMLParameters::checkTag(c.tag), c.kind);
    }
}

TEST(XMLReader, DecodesReferencesInFinalTextButNotInRawInnerText) {
    // The two paths show both cases. r:v is final text, so it is decoded. r:w holds markup, so it
    // comes over raw.
    Parsed a = parse(
        "<r a=\"x&amp;y\"><v>&amp;&lt;&gt;&quot;&apos; &#233;&#xE9;&#x10D;&#8364; &nbsp; &#0; & "
        "a</v>"
        "<w>a &amp;amp; <b>c &lt;</b></w></r>",
        {"r:v", "r:w"});
    EXPECT_TRUE(a.ok);
    ASSERT_EQ(a.events.size(), 2u);
    // Unknown or malformed references stay as written.
    EXPECT_EQ(a.events[0], "r:v=&<>\"' \xE9\xE9\xE8\x80 &nbsp; &#0; & a");
    EXPECT_EQ(a.events[1], "r:w=a &amp;amp; <b>c &lt;</b>");
}

// A reference to a character that Windows-1250 lacks ("Nguy&#7877;n") is
// refused where it stands, never handed over with '?' in its place.
TEST(XMLReader, RefusesReferencesToCharactersWithoutAWindows1250Form) {
    // The refusal happens where the reference stands, so only events raised before it remain. In
    // "standalone attribute", r:v=1 was already handed over. The reference in "inside a collected
    // text" is still checked, even though w's text would be passed raw.
    const std::string refused = "character U+1EC5 has no form in Windows-1250, the code page of the system";
    struct Case {
        const char* id;
        std::string doc;
        Events events;
    } cases[] = {
        {"text", "<r><v>Nguy&#7877;n</v></r>", {}},
        {"attribute", "<r><v a=\"Nguy&#x1EC5;n\">1</v></r>", {}},
        {"standalone attribute", "<r><v>1</v><s a=\"&#7877;\"/></r>", {"r:v=1"}},
        {"inside a collected text", "<r><w><b a=\"&#7877;\"/></w></r>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Parsed p = parse(c.doc, {"r:v", "r:w", "r:s"});
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.messages, std::vector<std::string>{refused});
        EXPECT_EQ(p.events, c.events);
    }
}

TEST(XMLReader, RawInnerTextDecodesOnceWhenReadAgain) {
    Parsed outer = parse("<r><w><c>a &amp;amp; b</c></w></r>", {"r:w"});
    ASSERT_EQ(outer.events.size(), 1u);
    // substr(4) strips "r:w=" and leaves "<c>a &amp;amp; b</c>". Reading that again decodes it
    // once, giving "a &amp; b". The outer read left the text undecoded, so the second read decodes
    // it exactly once and no more.
    Parsed inner = parse(outer.events[0].substr(4), {"c"});
    EXPECT_EQ(inner.events, (Events{"c=a &amp; b"}));
}

TEST(XMLReader, DeliversElementTextsLongerThanTheInitialCollectorWhole) {
    // The lengths lie at, just past and far past the initial size. The blank in the middle must
    // come back where it stood, and the following r:v=2 shows that reading goes on correctly after
    // the long text.
    for (size_t n : {size_t{8192}, size_t{8193}, size_t{200000}}) {
        SCOPED_TRACE(n);
        std::string text(n, 'x');
        text[n / 2] = ' ';
        Parsed a = parse("<r><v>" + text + "</v><v>2</v></r>", {"r:v"});
        EXPECT_TRUE(a.ok);
        ASSERT_EQ(a.events.size(), 2u);
        EXPECT_EQ(a.events[0], "r:v=" + text);
        EXPECT_EQ(a.events[1], "r:v=2");
    }
}

TEST(XMLReader, FailsClearlyBeyondTheTextLimit) {
    RecordingRecipient r({"r:v"});
    CollectingReporter rep;
    // The initial size of 16 stays far below the limit of 100, so growing the collector is what
    // this test exercises. The reporter keeps messages across the three parses, which is why the
    // last check looks only at back(). Only the first parse adds an event.
    R_XMLParser p(16, &rep);
    p.setTextLimit(100);
    EXPECT_TRUE(p.parseString("<r><v>" + std::string(90, 'a') + "</v></r>", r));
    EXPECT_FALSE(p.parseString("<r><v>" + std::string(101, 'a') + "</v></r>", r));
    EXPECT_EQ(rep.messages, std::vector<std::string>{"too long element text <v>"});
    EXPECT_FALSE(p.parseString("<r><v x=\"" + std::string(101, 'a') + "\">1</v></r>", r));
    EXPECT_EQ(rep.messages.back(), "too long tag");
    EXPECT_EQ(r.events, (Events{"r:v=" + std::string(90, 'a')}));
}

// Nesting is bounded: a file nested 200,000 deep (a few hundred kilobytes)
// is refused with a clear message instead of taking memory with the square
// of its depth; the deepest allowed nesting reads.
TEST(XMLReader, RefusesElementsNestedDeeperThanTheBound) {
    // nested(d) opens d <e> elements around an x. The depth of kMaxDepth reads; one level more and
    // 200,000 levels each give exactly one message, which names 256 levels.
    auto nested = [](int depth) {
        std::string doc;
        for (int i = 0; i < depth; ++i) doc += "<e>";
        doc += "x";
        for (int i = 0; i < depth; ++i) doc += "</e>";
        return doc;
    };
    EXPECT_TRUE(parse(nested(R_XMLParser::kMaxDepth), {"e"}).ok);
    for (int depth : {R_XMLParser::kMaxDepth + 1, 200000}) {
        SCOPED_TRACE(depth);
        Parsed p = parse(nested(depth), {"e"});
        EXPECT_FALSE(p.ok);
        ASSERT_EQ(p.messages.size(), 1u);
        EXPECT_EQ(p.messages[0], "elements nested too deeply (more than 256 levels)");
    }
}

// Names and paths are bounded: every open element keeps its path, so a file
// of 250 unclosed 50 KB names (12.8 MB) took 1.6 GB. It is refused at its
// first name; names and paths at the bounds read.
TEST(XMLReader, RefusesTooLongElementNamesAndPaths) {
    const std::string name(R_XMLParser::kMaxName, 'n'), longer(R_XMLParser::kMaxName + 1, 'n');
    const std::string tooLongName = "too long element name (more than 255 characters)";
    const std::string tooLongPath = "too long element path (more than 4096 characters)";
    // Nested elements whose names are 200 characters long, the innermost
    // one `last` characters long: 20 of them make a path of 4019 characters.
    auto nested = [](size_t last) {
        std::vector<std::string> names(20, std::string(200, 'p'));
        names.push_back(std::string(last, 'q'));
        std::string doc;
        for (const std::string& n : names) doc += "<" + n + ">";
        doc += "x";
        for (auto n = names.rbegin(); n != names.rend(); ++n) doc += "</" + *n + ">";
        return doc;
    };
    std::string hostile;
    // The 250 open tags each carry a 50,000-character name with the letter cycling from 'a'. The
    // first name is already far over kMaxName, so the file is refused before any path is kept.
    for (int i = 0; i < 250; ++i) hostile += "<" + std::string(50000, static_cast<char>('a' + i % 26)) + ">";
    struct Case {
        const char* id;
        std::string doc;
        std::string message;  // empty: reads
    } cases[] = {
        {"name at the bound", "<r><" + name + ">1</" + name + "><" + name + "/></r>", ""},
        {"longer name", "<r><" + longer + ">1</" + longer + "></r>", tooLongName},
        {"longer end tag", "<r></" + longer + "></r>", tooLongName},
        {"longer standalone", "<r><" + longer + "/></r>", tooLongName},
        {"250 unclosed 50 KB names", hostile, tooLongName},
        {"path at the bound", nested(4096 - 4019 - 1), ""},
        {"longer path", nested(4096 - 4019), tooLongPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case is parsed with the path r:<name>. Whether it reads is taken from whether the
        // expected message is empty.
        Parsed p = parse(c.doc, {"r:" + name});
        EXPECT_EQ(p.ok, c.message.empty());
        EXPECT_EQ(p.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    EXPECT_EQ(parse("<r><" + name + ">1</" + name + "></r>", {"r:" + name}).events, Events{"r:" + name + "=1"});
}

TEST(XMLReader, ReadsTagsLongerThan8192Characters) {
    RecordingRecipient r({"r:v"});
    // The attribute member asks the recipient to gather the values of "comment". The default
    // parser then has to read a tag of more than 10,000 characters.
    r.attribute = "comment";
    R_XMLParser p;
    std::string comment(10000, 'c');
    EXPECT_TRUE(p.parseString("<r><v comment=\"" + comment + "\">1</v></r>", r));
    EXPECT_EQ(r.attributeValues, std::vector<std::string>{comment});
}

TEST(XMLReader, PrefixesFileMessagesWithTheLineFromLineTwoOn) {
    struct Case {
        const char* id;
        std::string doc;
        std::string message;
    };
    const Case cases[] = {
        {"line-1", "<r></x></r>\n", "wrong structure: x"},
        {"line-3-lf", "<r>\n<v>1</v>\n</x></r>\n", "(3) wrong structure: x"},
        {"line-3-crlf", "<r>\r\n<v>1</v>\r\n</x></r>\r\n", "(3) wrong structure: x"},
        {"end-of-file", "<r>\n<v>1</v>\n", "(2) unfinished structure (missing end tags)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string file = writeTempFile(c.doc);
        RecordingRecipient r({"r:v"});
        CollectingReporter rep;
        R_XMLParser p(8192, &rep);
        EXPECT_FALSE(p.parseFile(file, r));
        EXPECT_EQ(rep.messages, std::vector<std::string>{c.message});
        std::remove(file.c_str());
    }
    // A text in memory has no lines.
    Parsed a = parse("<r>\n<v>1</v>\n</x></r>", {"r:v"});
    EXPECT_EQ(a.messages, std::vector<std::string>{"wrong structure: x"});
}

TEST(XMLReader, ReadsCrLfAndLfFilesAlikeWithNothingAfterTheLastByte) {
    const std::string lf = "<?xml version='1.0'?>\n<r>\n<v>a\nb</v>\n<v>z</v></r>\n";
    std::string crlf;
    // Each LF is replaced by CRLF. Both files must give the same events, so the collected text
    // keeps a bare "\n" between a and b.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string* doc : {&lf, static_cast<const std::string*>(&crlf)}) {
        std::string file = writeTempFile(*doc);
        RecordingRecipient r({"r:v"});
        R_XMLParser p;
        EXPECT_TRUE(p.parseFile(file, r));
        EXPECT_EQ(r.events, (Events{"r:v=a\nb", "r:v=z"}));
        std::remove(file.c_str());
    }
    R_XMLInputFile in(writeTempFile("ab"));
    std::string got;
    while (in.canRead()) got += in.getChar();
    EXPECT_EQ(got, "ab");
}

TEST(XMLReader, ReportsMissingFileAndNulByte) {
    RecordingRecipient r({"r:v"});
    CollectingReporter rep;
    R_XMLParser p(8192, &rep);
    // A file that cannot be opened is reported as "no input data", the same message as an empty
    // text.
    EXPECT_FALSE(p.parseFile("/nonexistent/pelam.xml", r));
    // The explicit length of 17 keeps the NUL inside the string, so the file really contains it.
    std::string file = writeTempFile(std::string("<r><v>a\0b</v></r>", 17));
    EXPECT_FALSE(p.parseFile(file, r));
    std::remove(file.c_str());
    EXPECT_EQ(rep.messages, (std::vector<std::string>{"no input data", "unexpected NUL char"}));
    EXPECT_TRUE(r.events.empty());
}

TEST(XMLReader, CutsMessagesTo255Characters) {
    CollectingReporter rep;
    R_XMLParser p(8192, &rep);
    RecordingRecipient r({"r"});
    EXPECT_FALSE(p.parseString("<r></" + std::string(250, 'x') + ">", r));
    ASSERT_EQ(rep.messages.size(), 1u);
    // "wrong structure: " is 17 characters; with the 250-character name that makes 267, and the
    // message is cut to its first 255.
    EXPECT_EQ(rep.messages[0], ("wrong structure: " + std::string(250, 'x')).substr(0, 255));
}

TEST(XMLReader, ErrorReporterDropsMessagesThatWouldReach2048Bytes) {
    // Each kept message takes its length plus a newline, so this one counts as 2001.
    R_A_ErrorReporter rep;
    rep.report(std::string(2000, 'a'));
    rep.report(std::string(47, 'b'));  // 2001 + 47 = 2048: dropped
    rep.report(std::string(46, 'c'));  // 2001 + 46 = 2047: kept
    EXPECT_EQ(rep.getText(), std::string(2000, 'a') + "\n" + std::string(46, 'c') + "\n");
}

TEST(XMLReader, NormalizesSpaces) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"  a  b\n\tc ", "a b c"}, {"\x01x\x1F", "x"}, {"\xE8\xA0z", "\xE8\xA0z"}};
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        std::string s = in;
        // normalizeSpaces trims the ends and turns each run of blanks, tabs, CR and LF into one
        // space. It drops control bytes such as 0x01 and 0x1F, and it keeps bytes above 0x7F, 0xA0
        // included.
        normalizeSpaces(s);
        EXPECT_EQ(s, out);
    }
}

TEST(XMLReader, RecipientCodeTableFindsAndFrees) {
    RecordingRecipient r({"a", "<a", ">a:b"});
    // Codes are numbered in the order they were given. findCode matches exactly and
    // case-sensitively and returns -1 when nothing matches; after freeCodes it finds nothing at
    // all.
    EXPECT_EQ(r.findCode(">a:b"), 2);
    EXPECT_EQ(r.findCode("A"), -1);
    EXPECT_EQ(r.getCode(1), "<a");
    r.freeCodes();
    EXPECT_FALSE(r.hasCodes());
    EXPECT_EQ(r.findCode("a"), -1);
    r.setCodeCount(1);
    r.setCode(0, "x");
    // Setting a slot that is already filled trips an assertion whose text must match the pattern.
    EXPECT_DEATH(r.setCode(0, "y"), "data && !data\\[index\\]");
}

namespace {
// A recipient that reads every collected text again, as the system's nested
// loaders do, so that damaged input also reaches the second reader.
class NestedReader : public R_XMLRecipient {
public:
    NestedReader() {
        // Code 0 is r:v, 1 is the opening of r:w, 2 is the text of r:w, and 3 is c inside a text
        // read again.
        setCodeCount(4);
        setCode(0, "r:v");
        setCode(1, "<r:w");
        setCode(2, "r:w");
        setCode(3, "c");
    }
    // Each event looks up an attribute. The text of r:w is parsed again by a fresh NestedReader,
    // so nested w elements recurse, and the inner parse keeps its errors in its own reporter. An
    // empty r:v returns "empty", which exercises the recipient error path.
    const char* process(int code, const std::string& text, const R_XMLParameters& params) override {
        (void)params.getParam("a");
        if (code == 2) {
            NestedReader inner;
            R_A_ErrorReporter rep;
            R_XMLParser p(64, &rep);
            p.setTextLimit(1 << 16);
            p.parseString(text, inner);
        }
        return code == 0 && text.empty() ? "empty" : nullptr;
    }
};
}  // namespace

TEST(XMLReader, SurvivesTruncatedAndDamagedInput) {
    const std::string sample =
        "<?xml version='1.0' encoding=\"Windows-1250\"?>\n<!DOCTYPE r>\n"
        "<r a=\"1\" b=x>\n <v>t&amp;&#x10D;</v>\n <w a=\"&quot;q\"><c>1</c><v/><c x='2'>&lt;</c>"
        "<w><c>n</c></w></w>\n <s/> <!-- c --> </r>\n";
    // Parses doc as a text and as a file: both readers give the same result,
    // and a failure is always reported. Returns the result.
    auto run = [](const std::string& doc) {
        NestedReader r;
        R_A_ErrorReporter fromText, fromFile;
        // The initial size of 32 forces the collectors to grow on the sample. The same recipient
        // serves both reads.
        R_XMLParser textParser(32, &fromText), fileParser(32, &fromFile);
        textParser.setTextLimit(1 << 16);
        fileParser.setTextLimit(1 << 16);
        bool ok = textParser.parseString(doc, r);
        std::string file = writeTempFile(doc);
        bool fileOk = fileParser.parseFile(file, r);
        std::remove(file.c_str());
        // A text ends at its first NUL, a file does not; a file whose
        // declaration names no encoding that can be read is not read at all.
        std::string converted = doc;
        // toWindows1250 converts a copy and reports its error in a string, and an empty error
        // means the conversion succeeded. Only in that case, and only without a NUL, must the text
        // and file results agree.
        if (doc.find('\0') == std::string::npos && r_xml::toWindows1250(converted).error.empty()) {
            EXPECT_EQ(fileOk, ok);
        }
        // A parse fails exactly when its reporter holds text, so no failure goes unreported and no
        // message comes with a success.
        EXPECT_EQ(fromText.getText().empty(), ok) << fromText.getText();
        EXPECT_EQ(fromFile.getText().empty(), fileOk) << fromFile.getText();
        return ok;
    };
    EXPECT_TRUE(run(sample));
    // Every cut inside the root element leaves it unfinished.
    const size_t root = sample.find("<r "), rootEnd = sample.find("</r>") + 4;
    for (size_t n = 0; n <= sample.size(); ++n) {
        SCOPED_TRACE(n);
        bool ok = run(sample.substr(0, n));
        if (n > root && n < rootEnd) {
            EXPECT_FALSE(ok);
        }
    }
    // Every byte of the sample is replaced in turn by each of these 13 characters. Each damaged
    // document goes through run's checks, and at least one must fail.
    const char flips[] = {'<', '>', '/', '"', '&', ';', '=', '!', '?', '\0', '\n', 'x', '\xFF'};
    int failed = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        for (char f : flips) {
            std::string doc = sample;
            doc[i] = f;
            SCOPED_TRACE(doc);
            if (!run(doc)) ++failed;
        }
    }
    EXPECT_GT(failed, 0);
}
