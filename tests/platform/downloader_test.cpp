// The downloader against a loopback HTTP server of the test: the body lands in
// the cache, and each failure gives its code and leaves no cache file.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "r_downloader.h"
#include "r_testhttpserver.h"
#include "r_testtemp.h"

namespace {

struct Case {
    const char* id;
    std::string url;
    uint32_t code;
};

}  // namespace

TEST(Downloader, BodyArrivesInTheCacheAndReplacesAnEarlierCopy) {
    R_TestTempDir temp;
    R_TestHttpServer server;
    // The body is 200000 bytes where byte i is i * 7 cut to a char, so byte 0 is zero and byte 37
    // is 3 (259 wrapped). The zero bytes and the size, far beyond one read, make a transfer that
    // stops early or treats the body as text fail the comparison.
    std::string body(200000, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    server.serve("/update/u3.dat", body);
    // The cache's folders are made as needed.
    R_Downloader downloader(temp.file("home/.cache/pelam2002"));
    // These hold the values from the last progress call, so after the transfer they show that the
    // final report gave the full byte count and a known total, not zero.
    long long lastReceived = 0, lastTotal = 0;
    R_Downloader::Result result = downloader.download(server.base() + "/update/u3.dat", [&](long long r, long long t) {
        lastReceived = r;
        lastTotal = t;
        // Returning true lets the transfer go on; the abort test below returns false instead.
        return true;
    });
    ASSERT_EQ(result.code, R_Downloader::kOk) << result.detail;
    EXPECT_EQ(readWholeFile(result.file), body);
    // rfind with position 0 returns 0 only when the cache folder is a prefix of the file's path.
    EXPECT_EQ(result.file.rfind(temp.file("home/.cache/pelam2002/"), 0), 0u) << result.file;
    // owner_all is 0700: the cache folder is made with no rights for group or others.
    EXPECT_EQ(std::filesystem::status(temp.file("home/.cache/pelam2002")).permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(lastReceived, static_cast<long long>(body.size()));
    EXPECT_EQ(lastTotal, static_cast<long long>(body.size()));

    // The same url now serves a different body, so the second download must give the same cache
    // name and overwrite that file. The name therefore follows the url, not the content.
    server.serve("/update/u3.dat", "new");
    R_Downloader::Result again = downloader.download(server.base() + "/update/u3.dat");
    ASSERT_EQ(again.code, R_Downloader::kOk);
    EXPECT_EQ(again.file, result.file);
    EXPECT_EQ(readWholeFile(again.file), "new");
}

TEST(Downloader, FailuresGiveTheirCodesAndNoCacheFile) {
    R_TestTempDir temp;
    R_TestHttpServer server;
    server.serve("/present.txt", "x");
    // Of these four cases, only the first should reach the server, as the check on requests after
    // the loop shows.
    const Case cases[] = {
        {"missing file is not found", server.base() + "/update/u9.txt", R_Downloader::kNotFound},
        {"nobody listens", "http://127.0.0.1:" + std::to_string(R_TestHttpServer::closedPort()) + "/u.txt",
         R_Downloader::kNoConnection},
        {"other schemes are refused", "file:///etc/hostname", R_Downloader::kDownloadFailure},
        {"no url at all", "not a url", R_Downloader::kDownloadFailure},
    };
    R_Downloader downloader(temp.file("cache"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_Downloader::Result result = downloader.download(c.url);
        EXPECT_EQ(result.code, c.code) << result.detail;
        EXPECT_TRUE(result.file.empty());
        // result.file is empty on failure, so cacheFileOf names the path a partial file would have
        // had, to show none is left there.
        EXPECT_FALSE(std::filesystem::exists(downloader.cacheFileOf(c.url)));
    }
    // The server was asked for the missing file and nothing else.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/update/u9.txt"});
}

TEST(Downloader, ProgressThatSaysStopAbortsWithoutACacheFile) {
    R_TestTempDir temp;
    R_TestHttpServer server;
    server.serve("/big.dat", std::string(300000, 'b'));
    R_Downloader downloader(temp.file("cache"));
    R_Downloader::Result result =
        downloader.download(server.base() + "/big.dat", [](long long, long long) { return false; });
    EXPECT_EQ(result.code, R_Downloader::kAborted);
    EXPECT_FALSE(std::filesystem::exists(downloader.cacheFileOf(server.base() + "/big.dat")));
    // Nothing but the folder remains: the partial file was removed.
    EXPECT_TRUE(std::filesystem::is_empty(temp.file("cache")));
}

TEST(Downloader, ProgressThatThrowsEndsTheTransferWithAFailureNotTheProgram) {
    R_TestTempDir temp;
    R_TestHttpServer server;
    server.serve("/big.dat", std::string(300000, 'b'));
    R_Downloader downloader(temp.file("cache"));
    R_Downloader::Result result = downloader.download(
        server.base() + "/big.dat", [](long long, long long) -> bool { throw std::runtime_error("no memory"); });
    EXPECT_EQ(result.code, R_Downloader::kDownloadFailure);
    EXPECT_EQ(result.detail, "unexpected exception: no memory");
    EXPECT_TRUE(std::filesystem::is_empty(temp.file("cache")));
}

TEST(Downloader, CacheNamesDifferByUrlAndStayInTheCache) {
    // cacheFileOf only computes a name, so the folder "/c" is never made or touched.
    R_Downloader downloader("/c");
    std::string a = downloader.cacheFileOf("http://h/update/u1.txt");
    std::string b = downloader.cacheFileOf("http://h/other/u1.txt");
    EXPECT_NE(a, b);
    // Both urls end in u1.txt, yet their names differ: the last segment comes after a dash, and
    // what comes before it depends on the rest of the url.
    EXPECT_EQ(a.substr(a.size() - 7), "-u1.txt");
    // These urls climb with "..", end in an empty segment, or hide a slash in the query.
    for (const char* url : {"http://h/../../etc/passwd", "http://h/a/..", "http://h/", "http://h/x?/../y"}) {
        SCOPED_TRACE(url);
        std::string file = downloader.cacheFileOf(url);
        EXPECT_EQ(file.rfind("/c/", 0), 0u);
        // Index 3 is just past "/c/". With no later slash the name is one entry directly in the
        // cache, so "/c/../etc/passwd", with a slash at index 5, would fail.
        EXPECT_EQ(file.find('/', 3), std::string::npos) << file;
    }
}
