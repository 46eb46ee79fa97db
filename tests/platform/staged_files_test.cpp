// Files staged beside their targets and renamed into place: a failed staging
// or rename leaves no staged file, and every target is its old file or the
// whole new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "r_stagedfiles.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(StagedFiles, AFailureLeavesNoStagedFileAndNoTargetHalfReplaced) {
    enum Obstacle { kNone, kStagingFails, kRenameFailsInTheMiddle };
    struct Case {
        const char* id;
        Obstacle obstacle;
        bool renamed;
        const char* a;  // what a holds afterwards
        const char* c;
    } cases[] = {
        {"all-renamed", kNone, true, "new a", "new c"},
        {"staging-fails", kStagingFails, false, "old a", "old c"},
        // a is in place before b fails; c stays as it was.
        {"rename-fails-in-the-middle", kRenameFailsInTheMiddle, false, "new a", "old c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        R_TestTempDir temp;
        writeWholeFile(temp.file("a"), "old a");
        writeWholeFile(temp.file("c"), "old c");
        std::string b = temp.file("b");
        if (c.obstacle == kStagingFails) b = temp.file("missing/b");
        if (c.obstacle == kRenameFailsInTheMiddle) {
            fs::create_directory(b);
            writeWholeFile(b + "/keep", "k");
        }
        R_StagedFiles files(".new");
        bool added = false;
        for (const std::string& target : {temp.file("a"), b, temp.file("c")}) {
            size_t job = files.add(target, added);
            ASSERT_TRUE(added);
            std::string failure = files.stage(job, "new " + target.substr(target.size() - 1), 0644);
            EXPECT_EQ(failure.empty(), target != b || c.obstacle != kStagingFails);
        }
        size_t failedJob = 99;
        std::string reason;
        EXPECT_EQ(files.renameAll(failedJob, reason), c.renamed);
        if (!c.renamed) {
            EXPECT_EQ(failedJob, 1u);
            EXPECT_FALSE(reason.empty());
        }
        EXPECT_EQ(readWholeFile(temp.file("a")), c.a);
        EXPECT_EQ(readWholeFile(temp.file("c")), c.c);
        std::vector<std::string> expected{"a", "b", "c"};
        if (c.obstacle == kStagingFails) expected = {"a", "c"};
        EXPECT_EQ(namesIn(temp.path()), expected);
        if (c.obstacle == kRenameFailsInTheMiddle) {
            EXPECT_EQ(namesIn(b), std::vector<std::string>{"keep"});
        }
        if (c.obstacle == kNone) {
            EXPECT_EQ(readWholeFile(b), "new b");
        }
    }
}

TEST(StagedFiles, ATargetAddedTwiceIsOneJobAndWhatIsStagedGoesWithTheFiles) {
    R_TestTempDir temp;
    {
        R_StagedFiles files(".new");
        bool added = false;
        EXPECT_EQ(files.add(temp.file("a"), added), 0u);
        EXPECT_TRUE(added);
        EXPECT_EQ(files.add(temp.file("b"), added), 1u);
        EXPECT_EQ(files.add(temp.file("a"), added), 0u);
        EXPECT_FALSE(added);
        EXPECT_EQ(files.count(), 2u);
        EXPECT_EQ(files.stage(0, "x", 0644), "");
        EXPECT_TRUE(fs::exists(temp.file("a.new")));
    }
    EXPECT_TRUE(fs::is_empty(temp.path()));
}
