// Static routes: which names are served from which folder, and with what type.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "pelam_log.h"
#include "pelam_output.h"
#include "pelam_staticfiles.h"
#include "r_testtemp.h"
#include "test_client.h"

namespace fs = std::filesystem;

namespace {

// Builds a tree with servable files beside every kind of entry serve must refuse: a folder named
// like a picture, a hidden file, an unknown extension, symbolic links, a FIFO, and a file one
// level above the temporary folder.
class StaticFilesTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = temp_.path();
        // sub.png is a directory, so an image extension alone must not make an entry servable.
        fs::create_directories(root_ / "tmp" / "sub.png");
        fs::create_directories(root_ / "kb");
        // The length 6 is given because the bytes hold a NUL; built from a C string they would
        // stop there.
        writeWholeFile((root_ / "tmp" / "a.png").string(), std::string("\x89PNG\0\1", 6));
        writeWholeFile((root_ / "tmp" / "my pic.GIF").string(), "GIF");
        writeWholeFile((root_ / "tmp" / "x.exe").string(), "MZ");
        writeWholeFile((root_ / "tmp" / ".hidden.png").string(), "h");
        writeWholeFile((root_ / "secret.png").string(), "secret");
        writeWholeFile((root_ / "kb" / "style.css").string(), "body{}");
        // An absolute link leading out of tmp, then a relative link to a file beside it, then a
        // link to a folder; serve must refuse all three.
        fs::create_symlink(root_ / "secret.png", root_ / "tmp" / "out.png");
        fs::create_symlink("a.png", root_ / "tmp" / "beside.png");
        fs::create_symlink(root_ / "kb", root_ / "tmp" / "kb.css");
        ::mkfifo((root_ / "tmp" / "fifo.png").c_str(), 0600);
        files_.setTempFolder((root_ / "tmp").string());
        // The knowledge base folder is given with a trailing slash and the temporary folder
        // without one; both forms have to resolve names the same way.
        files_.setKnowledgeBaseFolder((root_ / "kb").string() + "/");
        // Every name of the temporary folder is registered, so that only its
        // own faults keep a file from being served.
        files_.setTempFileKeeper(&sink_);
        // Links and the FIFO are registered too, so their 404 must come from serve's own checks,
        // not from a missing registration.
        for (const auto& entry : fs::directory_iterator(root_ / "tmp")) sink_.addTempFile(entry.path().string());
    }
    R_TestTempDir temp_;
    fs::path root_;
    RecordingChannel channel_;
    Pelam_Log log_;
    // Declared after channel_ and log_, which it is built on; files_ is declared later still, so
    // it is destroyed before the sink it points to.
    Pelam_Output sink_{channel_, log_};
    Pelam_StaticFiles files_;
};

TEST_F(StaticFilesTest, ServesAFileWithItsTypeAndLength) {
    RecordingChannel out;
    // The query after the name plays no part in choosing the file; Content-Length 6 includes the
    // NUL byte.
    EXPECT_TRUE(files_.serve("/_tmp/a.png?_random=3", out));
    EXPECT_EQ(out.bytes,
              "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 6\r\n\r\n" +
                  std::string("\x89PNG\0\1", 6));
}

TEST_F(StaticFilesTest, ServesOnlyPlainNamesWithKnownExtensionsFromTheirFolder) {
    struct Case {
        const char* path;
        const char* body;  // nullptr: not found
    };
    // %20 decodes to a space, but an encoded slash, backslash, dot-dot or NUL, and a bad or
    // cut-short escape, all give 404.
    const Case cases[] = {
        {"/_tmp/a.png", "\x89PNG"},
        {"/_tmp/my%20pic.GIF", "GIF"},
        {"/_kb/style.css", "body{}"},
        {"/_kb/a.png", nullptr},
        {"/_pg/a.png", nullptr},  // no page folder set
        {"/_tmp/../secret.png", nullptr},
        {"/_tmp/..", nullptr},
        {"/_tmp/%2e%2e%2fsecret.png", nullptr},
        {"/_tmp/sub/a.png", nullptr},
        {"/_tmp/sub%2fa.png", nullptr},
        {"/_tmp/..%5csecret.png", nullptr},
        {"/_tmp/a.png%00.png", nullptr},
        {"/_tmp/.hidden.png", nullptr},
        {"/_tmp/x.exe", nullptr},
        {"/_tmp/sub.png", nullptr},  // a folder
        {"/_tmp/out.png", nullptr},  // a link out of the folder
        {"/_tmp/beside.png", nullptr},  // a link even to a file beside it
        {"/_tmp/kb.css", nullptr},  // a link to a folder
        {"/_tmp/fifo.png", nullptr},  // neither blocks nor is served
        {"/_tmp/missing.png", nullptr},
        {"/_tmp/", nullptr},
        {"/_tmp/%zz.png", nullptr},
        {"/_tmp/a.png%", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingChannel out;
        // Even when serve returns false, it has written a 404 reply to the channel.
        EXPECT_EQ(files_.serve(c.path, out), c.body != nullptr) << "true only for a file sent whole";
        if (c.body) {
            // rfind with position 0 only matches at the very start, so it checks that the reply
            // begins with this line.
            EXPECT_EQ(out.bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
            EXPECT_NE(out.bytes.find(std::string("\r\n\r\n") + c.body), std::string::npos);
        } else {
            EXPECT_EQ(out.bytes.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
        }
    }
}

// A picture is served with the bytes it was registered with, or not at all:
// one changed, cut short, grown or replaced on disk since is not found, until
// it is drawn and registered again.
TEST_F(StaticFilesTest, ATemporaryFileIsServedOnlyWithTheBytesTheSinkRegistered) {
    const std::string picture = (root_ / "tmp" / "g.bmp").string();
    // other lies outside tmp; renaming it over the picture swaps in a different file of the same
    // 10 bytes, so matching size alone is not enough to be served.
    const std::string other = (root_ / "g.new").string();
    writeWholeFile(picture, "BM-PICTURE");
    // The steps run in order, and each works on the file and the registration the previous steps
    // left behind.
    const struct {
        const char* id;
        std::function<void()> step;
        const char* served;  // nullptr: not found
    } steps[] = {
        {"not registered", [] {}, nullptr},
        {"registered", [&] { sink_.addTempFile(picture); }, "BM-PICTURE"},
        {"a byte changed in place", [&] { writeWholeFile(picture, "BM-PICTURX"); }, nullptr},
        {"as it was again", [&] { writeWholeFile(picture, "BM-PICTURE"); }, "BM-PICTURE"},
        {"grown", [&] { writeWholeFile(picture, "BM-PICTURE!"); }, nullptr},
        {"cut short", [&] { writeWholeFile(picture, "BM-PIC"); }, nullptr},
        {"another picture of its size renamed over it",
         [&] {
             writeWholeFile(other, "BM-ANOTHER");
             fs::rename(other, picture);
         },
         nullptr},
        {"drawn and registered again",
         [&] {
             writeWholeFile(other, "BM-REDRAWN");
             fs::rename(other, picture);
             sink_.addTempFile(picture);
         },
         "BM-REDRAWN"},
        {"without the sink", [&] { files_.setTempFileKeeper(nullptr); }, nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.id);
        s.step();
        RecordingChannel out;
        // Once the keeper is set to nullptr in the last step, not even the last registered bytes
        // are served.
        EXPECT_EQ(files_.serve("/_tmp/g.bmp", out), s.served != nullptr);
        if (s.served) {
            EXPECT_EQ(out.bytes, "HTTP/1.1 200 OK\r\nContent-Type: image/bmp\r\nContent-Length: 10\r\n\r\n" +
                                     std::string(s.served));
        } else {
            EXPECT_EQ(out.bytes.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
        }
    }
}

// The last extension decides the type, in any case. An unknown extension, a name with no dot, or
// an empty extension gives an empty type.
TEST(StaticFiles, ContentTypeFollowsTheExtensionWithoutCase) {
    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {
        {"a.bmp", "image/bmp"},
        {"a.PCX", "image/x-pcx"},
        {"a.wmf", "image/wmf"},
        {"a.png", "image/png"},
        {"a.gif", "image/gif"},
        {"a.jpg", "image/jpeg"},
        {"a.JPEG", "image/jpeg"},
        {"a.css", "text/css"},
        {"a.js", "text/javascript"},
        {"a.htm", "text/html; charset=windows-1250"},
        {"a.html", "text/html; charset=windows-1250"},
        {"a.ico", "image/x-icon"},
        {"help.pdf", "application/pdf"},
        {"a.exe", ""},
        {"a.png.sh", ""},
        {"png", ""},
        {"a.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pelam_StaticFiles::contentType(c.name), c.type);
    }
}

// The prefix must be followed by a slash and is matched case-sensitively; the same text inside a
// query does not count.
TEST(StaticFiles, OnlyTheThreeFixedPrefixesAreStaticRoutes) {
    EXPECT_TRUE(Pelam_StaticFiles::isStaticPath("/_tmp/a.png"));
    EXPECT_TRUE(Pelam_StaticFiles::isStaticPath("/_kb/a.png"));
    EXPECT_TRUE(Pelam_StaticFiles::isStaticPath("/_pg/a.png"));
    EXPECT_FALSE(Pelam_StaticFiles::isStaticPath("/_tmp"));
    EXPECT_FALSE(Pelam_StaticFiles::isStaticPath("/htm?_page=/_tmp/a.png"));
    EXPECT_FALSE(Pelam_StaticFiles::isStaticPath("/_TMP/a.png"));
}

}  // namespace
