// XML files read in their own encoding: the declaration found, the file
// converted once into Windows-1250 texts (UTF-8, ISO-8859-2, US-ASCII), a
// file without a declaration read as its bytes stand, and every encoding or
// character that cannot be read refused with a message before any event.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "r_xmlencoding.h"
#include "r_xmlparser.h"
#include "xml_test_support.h"

namespace {
using Events = std::vector<std::string>;

const std::string kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// "Šťastná Růžena" in UTF-8 and in Windows-1250.
const std::string kNameUtf8 =
    "\xC5\xA0\xC5\xA5"
    "astn\xC3\xA1 R\xC5\xAF\xC5\xBE"
    "ena";
const std::string kName1250 =
    "\x8A\x9D"
    "astn\xE1 R\xF9\x9E"
    "ena";

struct FileRead {
    bool ok;
    Events events;
    std::vector<std::string> messages;
    std::string encoding;
};

FileRead readFile(const std::string& bytes, bool (*keepAsIs)(std::string_view) = nullptr) {
    std::string file = writeTempFile(bytes);
    RecordingRecipient r({"r:v"});
    CollectingReporter rep;
    R_XMLParser p(8192, &rep);
    p.setKeepAsIs(keepAsIs);
    bool ok = p.parseFile(file, r);
    std::remove(file.c_str());
    return {ok, r.events, rep.messages, p.fileEncoding()};
}

bool acceptsCp852(std::string_view encoding) { return encoding == "cp852"; }
}  // namespace

TEST(XMLEncoding, FindsTheEncodingOfTheDeclarationThatOpensTheDocument) {
    struct Case {
        const char* id;
        std::string document;
        std::string encoding;
    } cases[] = {
        {"double quotes", kUtf8Declaration + "<r/>", "UTF-8"},
        {"as the writers declare it",
         "<?xml version='1.0' encoding=\"Windows-1250\" standalone=\"no\"?>\n<r/>", "Windows-1250"},
        {"single quotes and blanks", "<?xml version='1.0' encoding = 'iso-8859-2' ?>", "iso-8859-2"},
        {"after a byte order mark", "\xEF\xBB\xBF" + kUtf8Declaration, "UTF-8"},
        {"after a line end", "\r\n<?xml version=\"1.0\" encoding=\"cp852\"?>", "cp852"},
        {"declaration without encoding", "<?xml version=\"1.0\"?><r encoding=\"UTF-8\"/>", ""},
        {"no declaration", "<r encoding=\"UTF-8\"/>", ""},
        {"another processing instruction", "<?xml-stylesheet encoding=\"UTF-8\"?>", ""},
        {"a declaration after the start", "<r/><?xml version=\"1.0\" encoding=\"UTF-8\"?>", ""},
        {"a longer attribute name", "<?xml version='1.0' xencoding=\"UTF-8\"?>", ""},
        {"unquoted", "<?xml version='1.0' encoding=UTF-8?>", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(r_xml::declaredEncoding(c.document), c.encoding);
    }
}

// The fault: a file declared UTF-8 was read as Windows-1250, and a Czech
// name reached its page as "Ĺ ĹĄastnĂˇ RĹŻĹľena".
TEST(XMLEncoding, FilesAreReadInTheEncodingTheyDeclare) {
    struct Case {
        const char* id;
        std::string bytes;
        std::string text;  // of r:v, in Windows-1250
        std::string encoding;
    } cases[] = {
        {"utf-8", kUtf8Declaration + "<r><v>" + kNameUtf8 + "</v></r>\n", kName1250, "UTF-8"},
        {"utf-8 lower case, crlf",
         "<?xml version='1.0' encoding='utf-8'?>\r\n<r>\r\n<v>" + kNameUtf8 + "</v></r>", kName1250, "utf-8"},
        {"utf-8 byte order mark", "\xEF\xBB\xBF<r><v>" + kNameUtf8 + "</v></r>", kName1250, "UTF-8"},
        {"windows-1250", "<?xml version='1.0' encoding=\"Windows-1250\"?><r><v>" + kName1250 + "</v></r>",
         kName1250, "Windows-1250"},
        // Without a declaration the bytes stand, as they always did.
        {"undeclared", "<r><v>" + kName1250 + "</v></r>", kName1250, ""},
        {"undeclared utf-8 bytes", "<r><v>\xC5\xA0</v></r>", "\xC5\xA0", ""},
        {"iso-8859-2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><r><v>\xA9\xB9\xBB\xAE</v></r>",
         "\x8A\x9A\x9D\x8E", "ISO-8859-2"},
        {"us-ascii", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r><v>Anna</v></r>", "Anna", "US-ASCII"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FileRead read = readFile(c.bytes);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.messages, std::vector<std::string>{});
        EXPECT_EQ(read.events, Events{"r:v=" + c.text});
        EXPECT_EQ(read.encoding, c.encoding);
    }
}

TEST(XMLEncoding, WhatCannotBeReadInItsEncodingIsRefusedWithAMessageBeforeAnyEvent) {
    const std::string readable = " (files in UTF-8, Windows-1250 or ISO-8859-2 can)";
    struct Case {
        const char* id;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-CZ\"?>\n<r><v>a</v></r>",
         "encoding \"EBCDIC-CZ\" cannot be read" + readable},
        {"dos code page", "<?xml version=\"1.0\" encoding=\"cp852\"?>\n<r><v>\xA0</v></r>",
         "encoding \"cp852\" cannot be read" + readable},
        {"utf-16", std::string("\xFF\xFE<\0r\0/\0>\0", 10),
         "the file is in UTF-16, which cannot be read" + readable},
        {"mark and declaration disagree", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Windows-1250\"?><r/>",
         "the file begins as UTF-8 but declares encoding \"Windows-1250\""},
        // Windows-1250 bytes in a file that says UTF-8, on its third line.
        {"not utf-8", kUtf8Declaration + "<r>\n<v>" + kName1250 + "</v></r>",
         "(3) bytes that are not UTF-8, which the file declares"},
        // A name that Windows-1250 cannot hold ("Nguyễn") is not shown as "?".
        {"no windows-1250 form", kUtf8Declaration + "<r><v>Nguy\xE1\xBB\x85n</v></r>",
         "(2) character U+1EC5 has no form in Windows-1250, the code page of the system"},
        {"iso-8859-2 control", "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?><r><v>\x85</v></r>",
         "character U+0085 has no form in Windows-1250, the code page of the system"},
        {"not ascii", "<?xml version=\"1.0\" encoding=\"us-ascii\"?><r><v>\xE1</v></r>",
         "byte 0xE1 is not US-ASCII, which the file declares"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FileRead read = readFile(c.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(read.events, Events{});
    }
}

// The predecessor's export declares a DOS code page, which its reader
// converts itself: such a file is read as its bytes stand.
TEST(XMLEncoding, AnEncodingTheCallerConvertsKeepsItsBytes) {
    FileRead dos = readFile("<?xml version=\"1.0\" encoding=\"cp852\"?><r><v>\xA0</v></r>", acceptsCp852);
    EXPECT_TRUE(dos.ok);
    EXPECT_EQ(dos.events, Events{"r:v=\xA0"});
    EXPECT_EQ(dos.encoding, "cp852");
    FileRead utf8 = readFile(kUtf8Declaration + "<r><v>" + kNameUtf8 + "</v></r>", acceptsCp852);
    EXPECT_EQ(utf8.events, Events{"r:v=" + kName1250});
    FileRead other = readFile("<?xml version=\"1.0\" encoding=\"kamenicky\"?><r/>", acceptsCp852);
    EXPECT_FALSE(other.ok);
}
