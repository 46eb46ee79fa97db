// The machine's lock files: one left behind by a killed holder, made under
// whatever creation mask, can be taken by every user who may write the file
// it guards, and by nobody else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "r_posixfilesystem.h"
#include "r_scopedumask.h"
#include "r_testotheruser.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

namespace {

// Takes the lock in a child process that then ends without releasing it, as
// a killed program does; true when the child took it.
bool lockAndDie(const std::string& lockFile, const std::string& guarded) {
    pid_t child = ::fork();
    if (child == 0) {
        R_PosixFileSystem machine;
        auto lock = machine.lockExclusive(lockFile, false, guarded, nullptr);
        ::_exit(lock ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(LockFile, OneLeftByAKilledHolderCanBeTakenByWhoeverMayWriteTheGuardedFile) {
    struct Case {
        const char* id;
        fs::perms guarded;  // fs::perms::unknown: no file, the folder's (0777) counts
        fs::perms lock;
    };
    using P = fs::perms;
    const P rw = P::owner_read | P::owner_write;
    const Case cases[] = {
        {"the owner's alone", rw, rw},
        {"the group may write", rw | P::group_read | P::group_write, rw | P::group_read},
        {"everybody may write", rw | P::group_read | P::group_write | P::others_read | P::others_write,
         rw | P::group_read | P::others_read},
        {"not made yet in a folder open to all", P::unknown, rw | P::group_read | P::others_read},
    };
    R_TestTempDir dir;
    R_ScopedUmask narrow(077);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string folder = dir.file(std::to_string(&c - cases));
        fs::create_directory(folder);
        fs::permissions(folder, P::all);
        std::string guarded = folder + "/db.dat";
        if (c.guarded != P::unknown) {
            writeWholeFile(guarded, "data");
            fs::permissions(guarded, c.guarded);
        }
        std::string lockFile = guarded + ".lock";
        ASSERT_TRUE(lockAndDie(lockFile, guarded));
        ASSERT_TRUE(fs::exists(lockFile));
        EXPECT_EQ(fs::status(lockFile).permissions(), c.lock);

        // Another user takes it exactly when it may write the guarded file:
        // "nobody", who keeps root's groups, so that the group counts too.
        r_test::OtherUser user;
        if (!user.isOther()) continue;  // a normal user cannot act as another
        std::string cannot = user.prepare(dir.path());
        if (!cannot.empty()) GTEST_SKIP() << cannot;
        if (!user.enter()) GTEST_SKIP() << "cannot take the file-system identity of \"nobody\" here";
        R_PosixFileSystem machine;
        R_A_FileSystem::LockRefusal refusal = R_A_FileSystem::LockRefusal::None;
        auto lock = machine.lockExclusive(lockFile, false, guarded, &refusal);
        bool othersMayWrite =
            c.guarded == P::unknown || (c.guarded & (P::group_write | P::others_write)) != P::none;
        EXPECT_EQ(lock != nullptr, othersMayWrite);
        EXPECT_EQ(refusal, othersMayWrite ? R_A_FileSystem::LockRefusal::None
                                          : R_A_FileSystem::LockRefusal::NotPermitted);
        lock.reset();
        user.leave();
    }
}

// A file that its group may write is written by users whose own group is
// another: a lock file left behind takes the group of the file it guards (or
// of the folder where it is not made yet), else they could not open it.
TEST(LockFile, OneForAFileItsGroupMayWriteBelongsToThatGroup) {
    // A group of this user other than its own: any group for root.
    gid_t other = static_cast<gid_t>(-1);
    if (::geteuid() == 0) {
        other = ::getegid() == 65534 ? 65533 : 65534;
    } else {
        gid_t groups[64];
        int n = ::getgroups(64, groups);
        for (int i = 0; i < n && other == static_cast<gid_t>(-1); ++i)
            if (groups[i] != ::getegid()) other = groups[i];
    }
    if (other == static_cast<gid_t>(-1)) GTEST_SKIP() << "this user belongs to no second group";
    R_TestTempDir dir;
    R_ScopedUmask narrow(077);
    using P = fs::perms;
    for (bool made : {true, false}) {
        SCOPED_TRACE(made ? "the file" : "its folder, the file not made yet");
        std::string folder = dir.file(made ? "made" : "later");
        fs::create_directory(folder);
        std::string guarded = folder + "/db.dat";
        std::string source = made ? guarded : folder;
        if (made) writeWholeFile(guarded, "data");
        ASSERT_EQ(::chown(source.c_str(), static_cast<uid_t>(-1), other), 0);
        fs::permissions(source, P::owner_all | P::group_all);
        ASSERT_TRUE(lockAndDie(guarded + ".lock", guarded));
        struct stat st {};
        ASSERT_EQ(::stat((guarded + ".lock").c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, other);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}
