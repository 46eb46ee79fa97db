// The single-instance channel: a second start hands its argument to the first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "r_instancechannel.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

namespace {

class InstanceChannelTest : public testing::Test {
protected:
    void SetUp() override { path_ = folder_.file("j2002.socket"); }

    // Runs a first instance on a thread, hands `argument` over from a second
    // one and returns what the first received.
    std::string handOver(const std::string& argument) {
        R_InstanceChannel first(path_);
        EXPECT_EQ(first.claim(), R_InstanceChannel::Role::First);
        std::string received = "<none>";
        std::thread server([&] {
            first.serve([&](const std::string& arg) {
                received = arg;
                first.stop();
            });
        });
        R_InstanceChannel second(path_);
        EXPECT_EQ(second.claim(), R_InstanceChannel::Role::Second);
        EXPECT_TRUE(second.handOver(argument));
        server.join();
        return received;
    }

    R_TestTempDir folder_;
    std::string path_;
};

TEST_F(InstanceChannelTest, SecondInstanceHandsItsArgumentToTheFirst) {
    EXPECT_EQ(handOver("/home/u/Dokumenty/d\xEC"
                       "ti.xml"),
              "/home/u/Dokumenty/d\xEC"
              "ti.xml");
}

TEST_F(InstanceChannelTest, EmptyArgumentStillReachesTheFirst) { EXPECT_EQ(handOver(""), ""); }

TEST_F(InstanceChannelTest, TheFirstAnswersTheSecondWithText) {
    for (const std::string& text : {std::string(), std::string("http://127.0.0.1:9999/htm"), std::string(3000, 'x')}) {
        SCOPED_TRACE(text.size());
        R_InstanceChannel first(path_);
        ASSERT_EQ(first.claim(), R_InstanceChannel::Role::First);
        std::thread server([&] {
            first.serveAnswering([&](const std::string& arg) {
                first.stop();
                return arg.empty() ? text : std::string("?");
            });
        });
        R_InstanceChannel second(path_);
        ASSERT_EQ(second.claim(), R_InstanceChannel::Role::Second);
        std::string reply = "<none>";
        EXPECT_TRUE(second.handOver("", &reply));
        server.join();
        EXPECT_EQ(reply, text);
    }
}

TEST_F(InstanceChannelTest, RelativeArgumentArrivesAbsolute) {
    EXPECT_EQ(handOver("d.xml"), fs::current_path().string() + "/d.xml");
}

TEST_F(InstanceChannelTest, StaleSocketFileIsReplaced) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path_.copy(addr.sun_path, path_.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);  // the file stays, nobody listens: a crashed instance
    ASSERT_TRUE(fs::exists(path_));
    EXPECT_EQ(handOver("/a.xml"), "/a.xml");
}

TEST_F(InstanceChannelTest, FileThatIsNoSocketIsLeftAlone) {
    writeWholeFile(path_, "data");
    R_InstanceChannel channel(path_);
    EXPECT_EQ(channel.claim(), R_InstanceChannel::Role::Failed);
    EXPECT_TRUE(fs::is_regular_file(path_));
}

TEST_F(InstanceChannelTest, FirstInstanceRemovesItsSocketFileAtTheEnd) {
    {
        R_InstanceChannel first(path_);
        ASSERT_EQ(first.claim(), R_InstanceChannel::Role::First);
        EXPECT_TRUE(fs::exists(path_));
        EXPECT_EQ(fs::status(path_).permissions() & fs::perms::group_all, fs::perms::none);
    }
    EXPECT_FALSE(fs::exists(path_));
    R_InstanceChannel next(path_);
    EXPECT_EQ(next.claim(), R_InstanceChannel::Role::First);
}

TEST_F(InstanceChannelTest, HandOverWithoutAFirstInstanceFails) {
    R_InstanceChannel lone(path_);
    EXPECT_FALSE(lone.handOver("/a.xml"));
}

TEST(InstanceChannel, PathIsNamedAfterTheKeyAndTheUser) {
    std::string uid = std::to_string(getuid());
    R_TestEnv runtime("XDG_RUNTIME_DIR", "/run/user/x");
    EXPECT_EQ(R_InstanceChannel::defaultPath("j2002"), "/run/user/x/j2002-" + uid + ".socket");
    EXPECT_EQ(R_InstanceChannel::defaultPath("a/b"), "/run/user/x/a_b-" + uid + ".socket");
}

// Without a runtime folder the socket lies in a folder of the user's that
// only the user can write: another user cannot take its name first.
TEST(InstanceChannel, WithoutRuntimeFolderTheSocketLiesInAPrivateFolder) {
    R_TestTempDir tmp;
    R_TestEnv runtime("XDG_RUNTIME_DIR", nullptr);
    R_TestEnv tmpdir("TMPDIR", tmp.path());
    std::string uid = std::to_string(getuid());
    std::string folder = tmp.file("pelam2002-" + uid);
    EXPECT_EQ(R_InstanceChannel::defaultPath("j2002"), folder + "/j2002-" + uid + ".socket");
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    R_InstanceChannel first(R_InstanceChannel::defaultPath("j2002"));
    EXPECT_EQ(first.claim(), R_InstanceChannel::Role::First);
}

// A name made first by someone else (here: a folder others may write, a
// link, a file) is not used; the channel then cannot be claimed at all.
TEST(InstanceChannel, AFolderOthersCouldHaveMadeIsRefused) {
    std::string uid = std::to_string(getuid());
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        R_TestTempDir tmp;
        R_TestEnv runtime("XDG_RUNTIME_DIR", nullptr);
        R_TestEnv tmpdir("TMPDIR", tmp.path());
        std::string folder = tmp.file("pelam2002-" + uid);
        if (variant == 0) {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::all);
        } else if (variant == 1) {
            fs::create_directory(tmp.file("elsewhere"));
            fs::permissions(tmp.file("elsewhere"), fs::perms::owner_all);
            fs::create_directory_symlink(tmp.file("elsewhere"), folder);
        } else {
            writeWholeFile(folder, "x");
        }
        EXPECT_EQ(R_InstanceChannel::defaultPath("j2002"), "");
        R_InstanceChannel channel(R_InstanceChannel::defaultPath("j2002"));
        EXPECT_EQ(channel.claim(), R_InstanceChannel::Role::Failed);
    }
}

TEST(InstanceChannel, RelativeArgumentIsMadeAbsolute) {
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(R_InstanceChannel::absoluteArgument("d.xml"), cwd + "/d.xml");
    EXPECT_EQ(R_InstanceChannel::absoluteArgument("/x/d.xml"), "/x/d.xml");
    EXPECT_EQ(R_InstanceChannel::absoluteArgument(""), "");
}

}  // namespace
