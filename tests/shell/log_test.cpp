// The program log: levels against the threshold, exact line bytes, the error
// stream for critical lines, the boxes, the file at exit, several threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pelam_log.h"
#include "pelam_logthrottle.h"
#include "r_debuglog.h"
#include "r_testtemp.h"

namespace {
// Records the boxes it is asked to show.
class RecordingUiHost : public R_A_UiHost {
public:
    // Records the title, the text and whether the buttons were Ok only, then returns the given
    // default so the caller goes on as if that answer was chosen.
    Answer messageBox(std::string_view text, std::string_view title, Buttons buttons, Icon,
                      Answer def) override {
        calls.push_back("box|" + std::string(title) + "|" + std::string(text) +
                        (buttons == Buttons::Ok ? "|ok" : "|other"));
        return def;
    }
    void showLogBox(std::string_view title, std::string_view text) override {
        // The "log|" prefix keeps these calls apart from the "box|" ones of messageBox in the
        // recorded list.
        calls.push_back("log|" + std::string(title) + "|" + std::string(text));
    }
    std::vector<std::string> calls;
};

// A throttle prints its first occurrence at once and, within its interval, only counts the rest;
// on destruction it prints one line carrying the count still pending.
TEST(LogThrottle, FirstLineAtOnceThenOneLineAnIntervalWithTheCount) {
    Pelam_Log log;
    log.setLevel(3);
    {
        // With a one-hour interval, only the first of these 1000 calls can be printed during the
        // loop.
        Pelam_LogThrottle refused(log, Pelam_Log::kWarning, "Request refused.", std::chrono::hours(1));
        for (int i = 0; i < 1000; ++i) refused.count();
        EXPECT_EQ(log.getText(), "<warning>Request refused.\r\n");
        // The log still has room for a real error.
        log.print(Pelam_Log::kError, "Something real.");
    }
    // The summary comes from the destructor, so it follows the error printed inside the scope; 999
    // is the 1000 calls minus the one already printed.
    EXPECT_EQ(log.getText(),
              "<warning>Request refused.\r\n<error>Something real.\r\n"
              "<warning>Request refused. (999 times since the last line)\r\n");
    log.clear();
    {
        // Past the interval each occurrence is a line again; nothing is left at the end.
        Pelam_LogThrottle often(log, Pelam_Log::kWarning, "Again.", std::chrono::milliseconds(0));
        often.count();
        often.count();
    }
    EXPECT_EQ(log.getText(), "<warning>Again.\r\n<warning>Again.\r\n");
}

}  // namespace

// Prefixes by level, as the table lists them: 0 none, 1 critical, 2 error, 3 warning, 4 and 5
// none.
TEST(Log, KeepsLinesNotAboveTheThresholdWithTheirPrefix) {
    const char* const lines[] = {"m0\r\n",          "<critical>m1\r\n", "<error>m2\r\n",
                                 "<warning>m3\r\n", "m4\r\n",           "m5\r\n"};
    for (int threshold = 0; threshold <= 5; ++threshold) {
        SCOPED_TRACE(threshold);
        Pelam_Log log;
        // No error stream, so critical lines land only in the log text.
        log.setErrorStream(nullptr);
        log.setLevel(threshold);
        std::string expected;
        for (int level = 0; level <= 5; ++level) {
            log.print(level, "m%d", level);
            // A line is kept when its level is at most the threshold; threshold 2, for example,
            // keeps m0, m1 and m2.
            if (level <= threshold) expected += lines[level];
        }
        EXPECT_EQ(log.getText(), expected);
    }
}

TEST(Log, DebugNotesOfLowerLayersAreKeptOnlyAtLevel5) {
    for (int threshold : {4, 5}) {
        SCOPED_TRACE(threshold);
        Pelam_Log log;
        log.setLevel(threshold);
        // Notes go to the log only while a sink is set; the second note, sent after the sink is
        // cleared, is expected in neither case.
        r_debug::setSink(&log);
        r_debug::note("graph \"G\": no block is shown");
        r_debug::setSink(nullptr);
        r_debug::note("dropped without a sink");
        // At threshold 4 the note is not kept, at 5 it is, with no prefix.
        EXPECT_EQ(log.getText(), threshold == 5 ? "graph \"G\": no block is shown\r\n" : "");
    }
}

TEST(Log, FormatsThePrefixDirectlyBeforeTheMessage) {
    Pelam_Log log;
    log.setLevel(3);
    // No space comes between the prefix and the formatted text.
    log.print(2, "Network::Flush error (%d)", 10054);
    log.print(3, "XML Error (%s).", "(12) unexpected end");
    EXPECT_EQ(log.getText(),
              "<error>Network::Flush error (10054)\r\n<warning>XML Error ((12) unexpected end).\r\n");
}

// A new log has threshold 0; with nothing kept, showErrors calls the host with neither flag value.
TEST(Log, NewLogKeepsOnlyLevelZeroAndShowsNothingWhenEmpty) {
    Pelam_Log log;
    log.setErrorStream(nullptr);
    EXPECT_EQ(log.getLevel(), 0);
    log.print(1, "dropped");
    log.print(2, "dropped");
    EXPECT_EQ(log.getText(), "");
    RecordingUiHost host;
    log.showErrors(host, false, "Nelze spustit program Velbrana 2005.");
    log.showErrors(host, true, "x");
    EXPECT_TRUE(host.calls.empty());
    log.print(0, "kept");
    EXPECT_EQ(log.getText(), "kept\r\n");
}

// The cut applies to the message: 300 characters give 255, and the prefix and CRLF come on top.
TEST(Log, MessagesAreCutTo255Characters) {
    Pelam_Log log;
    log.setLevel(3);
    std::string longText(300, 'a');
    log.print(2, "%s", longText.c_str());
    EXPECT_EQ(log.getText(), "<error>" + std::string(255, 'a') + "\r\n");
}

TEST(Log, LineThatWouldPassTheCapacityIsDropped) {
    // The capacity of 20 bytes counts the CRLF of each line; a line that does not fit is dropped
    // whole, yet a shorter one after it can still fit.
    Pelam_Log log(20);
    log.setLevel(4);
    log.print(4, "0123456789");  // 12 bytes
    log.print(4, "abcdefgh");    // 10 more would make 22: dropped
    log.print(4, "abcdef");      // 8 more: exactly 20
    EXPECT_EQ(log.getText(), "0123456789\r\nabcdef\r\n");
    log.clear();
    EXPECT_EQ(log.getText(), "");
}

// Critical lines are copied to the error stream with "\n" endings whatever the threshold, so the
// first line reaches the stream though the log drops it; level 2 is not copied.
TEST(Log, CriticalLinesAlwaysReachTheErrorStream) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    Pelam_Log log;
    log.setErrorStream(f);
    log.print(1, "Cannot read %s", "pelam2002.ini");  // threshold 0: dropped from the log
    log.setLevel(3);
    log.print(1, "Start failed");
    log.print(2, "not echoed");
    EXPECT_EQ(readWholeStream(f), "<critical>Cannot read pelam2002.ini\n<critical>Start failed\n");
    EXPECT_EQ(log.getText(), "<critical>Start failed\r\n<error>not echoed\r\n");
    std::fclose(f);
}

// With true the text goes to showLogBox under the given title; with false a message box with Ok is
// shown, its title cut to 255 characters; the log is not cleared between the two.
TEST(Log, ShowErrorsUsesTheLogBoxOverTheWindowAndKeepsTheText) {
    Pelam_Log log;
    log.setLevel(3);
    log.print(3, "w");
    RecordingUiHost host;
    log.showErrors(host, true, "P\xf8i spu\x9at\xecn\xed");
    log.print(2, "e");
    log.showErrors(host, false, std::string(300, 't'));
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0], "log|P\xf8i spu\x9at\xecn\xed|<warning>w\r\n");
    EXPECT_EQ(host.calls[1], "box|" + std::string(255, 't') + "|<warning>w\r\n<error>e\r\n|ok");
}

TEST(Log, WritesItsFileAtExitOnlyWhenAsked) {
    R_TestTempDir dir;
    // fileBeside gives j2002.log in the folder of the path it is handed.
    std::string path = Pelam_Log::fileBeside(dir.file("pelam2002.ini"));
    EXPECT_EQ(path, dir.path() + "/j2002.log");
    {
        Pelam_Log log;
        log.setLevel(3);
        log.print(2, "a");
    }
    // Without setFile, destroying the log writes no file.
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        Pelam_Log log;
        log.setLevel(3);
        log.setFile(path);
        log.print(2, "a");
        log.print(3, "b");
    }
    // The file is written when the log is destroyed, with the same bytes as the log text.
    EXPECT_EQ(readWholeFile(path), "<error>a\r\n<warning>b\r\n");
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        Pelam_Log log;
        log.setErrorStream(f);
        // A folder that does not exist makes the write fail, and the failure is reported on the
        // error stream at destruction.
        log.setFile(dir.file("no/such/folder/j2002.log"));
        log.print(0, "x");
    }
    EXPECT_EQ(readWholeStream(f), "Can not write the log file " + dir.file("no/such/folder/j2002.log") + ".\n");
    std::fclose(f);
}

TEST(Log, LinesOfSeveralThreadsNeverMix) {
    // 4 threads of 500 lines each give 2000 lines of under 40 bytes, far below the 1 << 20 byte
    // capacity, so no line is dropped.
    Pelam_Log log(1 << 20);
    log.setLevel(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i) log.print(4, "thread %d line %d of the connection", t, i);
        });
    for (auto& th : threads) th.join();
    std::string text = log.getText();
    size_t count = 0, start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        int t = -1, i = -1;
        // A line built from the bytes of two calls either fails this parse or fails the exact
        // comparison below.
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d of the connection", &t, &i), 2) << line;
        EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(i) + " of the connection");
        ++count;
        // Skips the two bytes of the CRLF.
        start = end + 2;
    }
    EXPECT_EQ(count, 2000u);
}
