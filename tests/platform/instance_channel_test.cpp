// The single-instance channel: a second start hands its argument to the first.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
                return true;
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
    EXPECT_TRUE(fs::is_empty(folder_.path())) << "a socket or lock file is left behind";
    R_InstanceChannel next(path_);
    EXPECT_EQ(next.claim(), R_InstanceChannel::Role::First);
}

// A first that does not take the argument (its window has ended) leaves the
// second without an answer: the second reports it as not taken.
TEST_F(InstanceChannelTest, AnArgumentTheFirstDidNotTakeIsReportedAsNotTaken) {
    R_InstanceChannel first(path_);
    ASSERT_EQ(first.claim(), R_InstanceChannel::Role::First);
    std::thread server([&] {
        first.serve([&](const std::string&) {
            first.stop();
            return false;
        });
    });
    R_InstanceChannel second(path_);
    ASSERT_EQ(second.claim(), R_InstanceChannel::Role::Second);
    EXPECT_FALSE(second.handOver("/a.xml"));
    server.join();
}

// A second start that stopped waiting before the first served it has told
// its user "not taken": the first must not show its file after all.
TEST_F(InstanceChannelTest, ASecondStartThatStoppedWaitingIsNotServed) {
    R_InstanceChannel first(path_);
    ASSERT_EQ(first.claim(), R_InstanceChannel::Role::First);
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path_.copy(addr.sun_path, path_.size());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        const char message[] = "/gone.xml";  // with its zero byte
        ASSERT_EQ(::send(fd, message, sizeof message, 0), static_cast<ssize_t>(sizeof message));
        ::close(fd);
    }
    std::vector<std::string> received;
    std::thread server([&] {
        first.serve([&](const std::string& arg) {
            received.push_back(arg);
            if (arg == "/waits.xml") first.stop();
            return true;
        });
    });
    R_InstanceChannel second(path_);
    ASSERT_EQ(second.claim(), R_InstanceChannel::Role::Second);
    EXPECT_TRUE(second.handOver("/waits.xml"));
    server.join();
    EXPECT_EQ(received, std::vector<std::string>{"/waits.xml"});
}

// Starts at the same moment: exactly one becomes the first, whether or not
// a crashed program left its socket file; every other one finds it
// listening. When a first ends as they start, none or one of them takes its
// place. Many rounds, as a start may be held up at any step.
TEST_F(InstanceChannelTest, OfManyStartsAtOnceExactlyOneBecomesTheFirst) {
    constexpr int kStarts = 8;
    enum Before { kNothing, kCrashedSocket, kEndingFirst };
    for (int round = 0; round < 60; ++round) {
        const Before before = static_cast<Before>(round % 3);
        SCOPED_TRACE("round " + std::to_string(round));
        if (before == kCrashedSocket) {
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            path_.copy(addr.sun_path, path_.size());
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);
        }
        auto ending = std::make_unique<R_InstanceChannel>(path_);
        if (before == kEndingFirst) {
            ASSERT_EQ(ending->claim(), R_InstanceChannel::Role::First);
        }
        std::vector<std::unique_ptr<R_InstanceChannel>> channels;
        for (int i = 0; i < kStarts; ++i) channels.push_back(std::make_unique<R_InstanceChannel>(path_));
        std::latch ready(kStarts + 1);
        std::vector<std::thread> starts;
        for (auto& channel : channels)
            starts.emplace_back([&ready, &channel] {
                ready.arrive_and_wait();
                channel->claim();
            });
        starts.emplace_back([&ready, &ending] {
            ready.arrive_and_wait();
            ending.reset();
        });
        for (std::thread& start : starts) start.join();
        std::map<R_InstanceChannel::Role, int> roles;
        for (auto& channel : channels) ++roles[channel->role()];
        EXPECT_EQ(roles[R_InstanceChannel::Role::Failed], 0);
        if (before == kEndingFirst) {
            EXPECT_LE(roles[R_InstanceChannel::Role::First], 1);
        } else {
            EXPECT_EQ(roles[R_InstanceChannel::Role::First], 1);
            EXPECT_EQ(roles[R_InstanceChannel::Role::Second], kStarts - 1);
        }
    }
}

// The lock file beside the socket decides the role: one that another user
// could have put there is left alone, and the channel cannot be claimed.
TEST_F(InstanceChannelTest, ALockFileThatIsNoPrivateFileIsLeftAlone) {
    const std::string lock = path_ + ".lock";
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        if (variant == 0) {
            fs::create_directory(lock);
        } else if (variant == 1) {
            writeWholeFile(folder_.file("elsewhere"), "");
            fs::create_symlink(folder_.file("elsewhere"), lock);
        } else {
            writeWholeFile(lock, "");
            fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        }
        R_InstanceChannel channel(path_);
        EXPECT_EQ(channel.claim(), R_InstanceChannel::Role::Failed);
        EXPECT_FALSE(fs::exists(path_)) << "a socket was made without the lock";
        fs::remove_all(lock);
    }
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
        EXPECT_EQ(channel.error(), EACCES);
    }
}

TEST(InstanceChannel, RelativeArgumentIsMadeAbsolute) {
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(R_InstanceChannel::absoluteArgument("d.xml"), cwd + "/d.xml");
    EXPECT_EQ(R_InstanceChannel::absoluteArgument("/x/d.xml"), "/x/d.xml");
    EXPECT_EQ(R_InstanceChannel::absoluteArgument(""), "");
}

}  // namespace
