// One change of several files, all or nothing: whichever step fails (a
// staged file's creation, write, mode, sync or close, keeping an old file
// aside, any rename, a folder's sync), every target is left byte for byte as
// it was and no staged or aside file remains; a change taken back after it
// was put in place finds the old files again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "r_stagedfiles.h"
#include "r_testfaultyfilesystem.h"
#include "r_testtemp.h"
#include "r_testtree.h"

namespace fs = std::filesystem;
using Step = r_test::FaultyFileSystem::Step;

namespace {

// An old installation: a file, a link to it, a file in a second folder, and
// room for a new file.
struct OldFiles {
    R_TestTempDir temp;
    OldFiles() {
        writeWholeFile(temp.file("a"), "old a");
        ::chmod(temp.file("a").c_str(), 0640);
        fs::create_symlink("a", temp.file("l"));
        fs::create_directory(temp.file("sub"));
        writeWholeFile(temp.file("sub/c"), "old c");
    }
    // The targets with their new bytes.
    std::vector<std::pair<std::string, std::string>> change() const {
        return {{temp.file("a"), "new a"}, {temp.file("b"), "new b"}, {temp.file("l"), "new l"},
                {temp.file("sub/c"), "new c"}};
    }
};

// Stages every file of the change; false at the first failure.
bool stageChange(R_StagedFiles& files, const std::vector<std::pair<std::string, std::string>>& change) {
    bool added = false;
    for (const auto& [target, bytes] : change) {
        if (!files.stage(files.add(target, added), bytes, 0644).empty()) return false;
    }
    return true;
}

bool makeChange(R_StagedFiles& files, const std::vector<std::pair<std::string, std::string>>& change) {
    size_t failedJob = 0;
    std::string reason;
    return stageChange(files, change) && files.putInPlace(failedJob, reason);
}

// The old tree with the change made.
R_TestTree changed(R_TestTree tree) {
    for (const char* name : {"a", "b", "l", "sub/c"})
        tree[name] = std::string("file 0644 new ") + std::string(name).back();
    return tree;
}

}  // namespace

TEST(StagedFiles, EveryFailedStepLeavesEveryTargetByteForByteAsItWas) {
    OldFiles old;
    const auto before = treeOf(old.temp.path());
    ASSERT_EQ(before.at("l"), "link a");
    for (long long n = 1;; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " fails");
        r_test::FaultyFileSystem faulty;
        faulty.skipDiskWaits();
        faulty.failCall(n);
        bool done = false;
        {
            R_StagedFiles files("t");
            size_t failedJob = 0;
            std::string reason;
            done = stageChange(files, old.change());
            if (done) {
                done = files.putInPlace(failedJob, reason);
                // A failed putInPlace has put everything back by itself.
                if (!done) {
                    EXPECT_EQ(treeChanges(before, treeOf(old.temp.path())), "") << reason;
                }
            }
            if (done) files.finish();
        }
        if (faulty.failures() == 0) {
            // Every step passed: the change is whole, and nothing is left beside it.
            EXPECT_TRUE(done);
            EXPECT_EQ(treeOf(old.temp.path()), changed(before));
            EXPECT_GT(n, 20);  // files made, written, synced, linked, renamed; folders synced
            break;
        }
        EXPECT_FALSE(done);
        ASSERT_EQ(treeChanges(before, treeOf(old.temp.path())), "");
    }
}

TEST(StagedFiles, AChangeInPlaceIsTakenBackWholeUntilItIsFinished) {
    OldFiles old;
    const auto before = treeOf(old.temp.path());
    {
        R_StagedFiles files("t");
        ASSERT_TRUE(makeChange(files, old.change()));
        // In place, the old files still kept aside.
        EXPECT_EQ(readWholeFile(old.temp.file("a")), "new a");
        EXPECT_EQ(std::distance(fs::directory_iterator(old.temp.path()), fs::directory_iterator()), 4 + 2);
        EXPECT_TRUE(files.rollBack().empty());
    }
    EXPECT_EQ(treeChanges(before, treeOf(old.temp.path())), "");
    {
        R_StagedFiles files("t");
        ASSERT_TRUE(makeChange(files, old.change()));
        files.finish();
        EXPECT_TRUE(files.rollBack().empty());  // nothing to take back any more
    }
    EXPECT_EQ(treeOf(old.temp.path()), changed(before));
}

// When even putting an old file back fails, it is not lost: it stays under
// its aside name, and the failure names the target.
TEST(StagedFiles, AnOldFileThatCannotBePutBackStaysBesideItsTarget) {
    OldFiles old;
    r_test::FaultyFileSystem faulty;
    faulty.fail(Step::Rename, old.temp.file("sub/c.t-new-"));
    faulty.fail(Step::Rename, old.temp.file("a.t-old-"));
    R_StagedFiles files("t");
    ASSERT_TRUE(stageChange(files, old.change()));
    size_t failedJob = 0;
    std::string reason;
    EXPECT_FALSE(files.putInPlace(failedJob, reason));
    EXPECT_EQ(failedJob, 3u);
    EXPECT_NE(reason.find(old.temp.file("a") + " could not be put back"), std::string::npos) << reason;
    faulty.heal();
    EXPECT_EQ(readWholeFile(old.temp.file("a")), "new a");
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(old.temp.path()))
        if (entry.path().filename().string().rfind("a.t-old-", 0) == 0) kept.push_back(readWholeFile(entry.path()));
    EXPECT_EQ(kept, std::vector<std::string>{"old a"});
    // The others are as they were.
    EXPECT_EQ(readWholeFile(old.temp.file("sub/c")), "old c");
    EXPECT_EQ(fs::read_symlink(old.temp.file("l")), "a");
    EXPECT_FALSE(fs::exists(old.temp.file("b")));
}

TEST(StagedFiles, OnlyAMissingEntryAFileOrALinkCanTakeANewFile) {
    R_TestTempDir temp;
    writeWholeFile(temp.file("file"), "x");
    fs::create_symlink("nowhere", temp.file("dangling"));
    fs::create_directory(temp.file("folder"));
    ASSERT_EQ(::mkfifo(temp.file("fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        bool takes;
    } cases[] = {
        {"missing", true}, {"file", true},  {"dangling", true},      {"missing/below", true},
        {"folder", false}, {"fifo", false}, {"file/below", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(R_StagedFiles::check(temp.file(c.name)).empty(), c.takes);
    }
}

TEST(StagedFiles, ATargetAddedTwiceIsOneJobAndWhatIsStagedGoesWithTheFiles) {
    R_TestTempDir temp;
    {
        R_StagedFiles files("t");
        bool added = false;
        EXPECT_EQ(files.add(temp.file("a"), added), 0u);
        EXPECT_TRUE(added);
        EXPECT_EQ(files.add(temp.file("b"), added), 1u);
        EXPECT_EQ(files.add(temp.file("a"), added), 0u);
        EXPECT_FALSE(added);
        EXPECT_EQ(files.count(), 2u);
        EXPECT_EQ(files.stage(0, "x", 0644), "");
        EXPECT_FALSE(fs::is_empty(temp.path()));
    }
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

// A file already lying beside a target under a name like a staged or an
// aside one is no file of the change: it is never written or removed.
TEST(StagedFiles, FilesNamedLikeStagedOnesAreLeftAlone) {
    R_TestTempDir temp;
    writeWholeFile(temp.file("x"), "old x");
    writeWholeFile(temp.file("x.t-new"), "mine");
    writeWholeFile(temp.file("x.t-old-"), "mine too");
    auto expected = treeOf(temp.path());
    {
        R_StagedFiles files("t");
        ASSERT_TRUE(makeChange(files, {{temp.file("x"), "new x"}, {temp.file("x.t-new"), "new y"}}));
        files.finish();
    }
    expected["x"] = "file 0644 new x";
    expected["x.t-new"] = "file 0644 new y";
    EXPECT_EQ(treeOf(temp.path()), expected);
}

// Two targets that name one file through a linked folder: a change that
// fails after both are in place puts the old file back and leaves nothing
// beside it.
TEST(StagedFiles, TwoNamesOfOneFileAreTakenBackWhole) {
    OldFiles old;
    fs::create_directory_symlink("sub", old.temp.file("alias"));
    const auto before = treeOf(old.temp.path());
    r_test::FaultyFileSystem faulty;
    faulty.fail(Step::SyncFolder);
    R_StagedFiles files("t");
    ASSERT_TRUE(
        stageChange(files, {{old.temp.file("sub/c"), "new c"}, {old.temp.file("alias/c"), "other c"}}));
    size_t failedJob = 0;
    std::string reason;
    EXPECT_FALSE(files.putInPlace(failedJob, reason));
    faulty.heal();
    EXPECT_EQ(treeChanges(before, treeOf(old.temp.path())), "");
}
