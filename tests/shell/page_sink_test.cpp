// The page sink: the header with the page's length and the page in one piece
// against a recording channel, logged failures and advisor errors, the
// temporary files of pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pelam_output.h"
#include "r_testtemp.h"

namespace {
// Records every send as one piece; fails while told to.
class RecordingChannel : public R_A_ByteChannel {
public:
    // Each successful call is stored as one piece, so a test can check that the header and the
    // page left together in a single send.
    bool sendAll(const char* data, size_t n) override {
        // While failWith is non-zero, nothing is recorded and lastError() reports that code; the
        // failure test expects the sink to log it.
        if (failWith != 0) return false;
        pieces.emplace_back(data, n);
        return true;
    }
    int lastError() const override { return failWith; }

    std::vector<std::string> pieces;
    int failWith = 0;
};

class PageSink : public ::testing::Test {
protected:
    PageSink() { log.setLevel(3); }
    void put(const std::string& bytes) {
        for (char c : bytes) sink.putChar(c);
    }

    RecordingChannel channel;
    Pelam_Log log;
    // The channel and the log are declared before the sink, so both already exist when the sink is
    // built with them.
    Pelam_Output sink{channel, log};
};

// The letters a to z, repeated; for example, n = 28 gives "abc…zab".
std::string pageOf(size_t n) {
    std::string page;
    for (size_t i = 0; i < n; ++i) page.push_back(static_cast<char>('a' + i % 26));
    return page;
}
}  // namespace

// Content-Length is the page's byte count in decimal; for example, "x" gives "Content-Length: 1"
// followed by the blank line and "x".
std::string replyOf(const std::string& page) {
    return "HTTP/1.1 200 OK\r\nContent-type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
           "\r\n\r\n" + page;
}

TEST_F(PageSink, SendsHeaderAndPageInOnePieceAtEndWithTheLength) {
    // These bytes come before begin(), so the expected reply leaves them out.
    put("dropped before begin");
    sink.begin();
    put("<html>\xe8</html>");
    EXPECT_TRUE(channel.pieces.empty()) << "nothing leaves before end";
    sink.end();
    EXPECT_EQ(channel.pieces, std::vector<std::string>{replyOf("<html>\xe8</html>")});
    // A second end(), and bytes put without a new begin(), add no piece, so exactly one piece
    // remains.
    sink.end();  // nothing left to send
    put("after end");
    sink.end();
    EXPECT_EQ(channel.pieces.size(), 1u);
    EXPECT_EQ(log.getText(), "");
}

TEST_F(PageSink, PagesOfEverySizeCarryTheirExactLength) {
    // Lengths of one to seven digits, a page with zero bytes among them,
    // and pages one after another through the same buffer; put byte by byte
    // and as runs (a run may be larger than the buffer grown twice).
    for (bool runs : {false, true}) {
        // The lengths run from one digit to seven. The 3 after 1000000 checks that a short page
        // through the grown buffer carries only its own length.
        for (size_t n : {0u, 1u, 9u, 10u, 37000u, 37001u, 1000000u, 3u, 5000000u}) {
            SCOPED_TRACE(std::to_string(n) + (runs ? " in runs" : ""));
            channel.pieces.clear();
            std::string page = pageOf(n);
            // A zero byte in the middle checks that the length counts bytes, not a C string.
            if (n > 5) page[n / 2] = '\0';
            sink.putText("dropped before begin");
            sink.begin();
            if (runs) {
                // Three parts: the first third as a run, two bytes one at a time, and the rest as
                // a run. For n = 9 these are bytes 0–2, 3–4 and 5–8; for n = 1 only the middle
                // part holds the page.
                sink.putText(std::string_view(page).substr(0, n / 3));
                put(page.substr(n / 3, 2));
                if (n / 3 + 2 < n) sink.putText(std::string_view(page).substr(n / 3 + 2));
            } else {
                put(page);
            }
            sink.end();
            ASSERT_EQ(channel.pieces.size(), 1u);
            EXPECT_TRUE(channel.pieces[0] == replyOf(page));
        }
    }
}

TEST_F(PageSink, SendFailuresAreLoggedAndTheNextPageStartsEmpty) {
    channel.failWith = 10054;
    sink.begin();
    put("abc");
    sink.end();
    EXPECT_EQ(log.getText(), "<error>Network::Flush error (10054)\r\n");
    // The reply carries only "x", so the bytes of the failed page were discarded.
    channel.failWith = 0;
    sink.begin();
    put("x");
    sink.end();
    EXPECT_EQ(channel.pieces, std::vector<std::string>{replyOf("x")});
}

TEST_F(PageSink, AdvisorErrorsAreLoggedWithTheWordsOfTheirCode) {
    const struct {
        int code;
        const char* text;
        const char* line;
    } cases[] = {
        {0, "a", "<error>Advisor error (not initialized): a.\r\n"},
        {1, "b", "<error>Advisor error (too deep recurse): b.\r\n"},
        {2, "c", "<error>Advisor error (not initialized): c.\r\n"},
        {3, "d", "<error>Advisor error (wrong source file): d.\r\n"},
        {4, "e", "<error>Advisor error (unknown command): e.\r\n"},
        {5, "f", "<error>Advisor error (XML error): f.\r\n"},
        {7, nullptr, "<error>Advisor error (unknown): n/a.\r\n"},
        {-1, "g", "<error>Advisor error (unknown): g.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        log.clear();
        sink.error(c.code, c.text);
        EXPECT_EQ(log.getText(), c.line);
    }
    // Advisor errors only reach the log; nothing is sent.
    EXPECT_TRUE(channel.pieces.empty());
}

TEST(PageSinkFiles, HundredAndFirstTempFileDeletesTheFirstAndExitDeletesTheRest) {
    R_TestTempDir dir;
    RecordingChannel channel;
    Pelam_Log log;
    std::vector<std::string> files;
    // This makes 101 files: one more than the sink keeps.
    for (int i = 0; i <= 100; ++i) {
        files.push_back(dir.file("g" + std::to_string(i) + ".bmp"));
        writeWholeFile(files.back(), "BM");
    }
    {
        Pelam_Output sink(channel, log);
        for (int i = 0; i < 100; ++i) sink.addTempFile(files[i]);
        EXPECT_TRUE(std::filesystem::exists(files[0]));
        // The 101st file added deletes the oldest one, files[0], while files[1] stays.
        sink.addTempFile(files[100]);
        EXPECT_FALSE(std::filesystem::exists(files[0]));
        EXPECT_TRUE(std::filesystem::exists(files[1]));
    }
    // The sink was destroyed when its block ended, and that removed all remaining files.
    for (const std::string& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    EXPECT_TRUE(channel.pieces.empty());
}
