// Where a path really leads and whether it stays inside a folder: links
// anywhere along the path, "..", names that only begin like the folder,
// dangling links and files not made yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "r_resolvedpath.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

TEST(ResolvedPath, FollowsEveryLinkAndDecidesInsideByWholeComponents) {
    R_TestTempDir temp;
    const std::string t = fs::canonical(temp.path()).string();
    const std::string inst = t + "/inst/";
    fs::create_directories(inst + "data");
    fs::create_directories(t + "/inst2");
    fs::create_directories(t + "/outside");
    writeWholeFile(inst + "data/file", "f");
    writeWholeFile(t + "/inst2/x", "x");
    writeWholeFile(t + "/outside/victim", "v");
    fs::create_directory_symlink("data", inst + "in-link");
    fs::create_directory_symlink(t + "/outside", inst + "out-link");
    fs::create_directory_symlink("../outside", inst + "up-link");
    fs::create_directory_symlink("../inst/data", inst + "back-link");
    fs::create_symlink("data/new", inst + "dangling-in");
    fs::create_symlink("../outside/new", inst + "dangling-out");
    fs::create_symlink("../outside/victim", inst + "file-link");
    fs::create_symlink(inst + "data/file", t + "/outside/back");
    fs::create_symlink("loop-b", inst + "loop-a");
    fs::create_symlink("loop-a", inst + "loop-b");
    fs::create_directory_symlink(inst, t + "/inst-link");

    struct Case {
        const char* path;      // below inst unless absolute
        const char* resolved;  // below t; "" when it cannot be resolved
        bool inside;
    } cases[] = {
        {"data/file", "/inst/data/file", true},
        {"data/new.txt", "/inst/data/new.txt", true},           // not made yet
        {"new/sub/deep.txt", "/inst/new/sub/deep.txt", true},   // nor its folders
        {"data//./file", "/inst/data/file", true},
        {"data/../data/file", "/inst/data/file", true},
        {"new/../data/file", "/inst/data/file", true},
        {"../outside/victim", "/outside/victim", false},
        {"data/../../inst2/x", "/inst2/x", false},              // the name only begins like the folder
        {"/inst2/x", "/inst2/x", false},
        {"", "/inst", false},                                   // the folder itself
        {"data/..", "/inst", false},
        {"in-link/file", "/inst/data/file", true},
        {"out-link/victim", "/outside/victim", false},
        {"up-link/victim", "/outside/victim", false},
        {"up-link/new", "/outside/new", false},
        {"back-link/file", "/inst/data/file", true},
        {"out-link/../x", "/x", false},                         // ".." after the link, not before it
        {"in-link/../data/file", "/inst/data/file", true},
        {"dangling-in", "/inst/data/new", true},
        {"dangling-out", "/outside/new", false},
        {"file-link", "/outside/victim", false},                // the last component is followed too
        {"out-link/back", "/inst/data/file", false},            // leads inside, but the entry lies outside
        {"/inst-link/data/file", "/inst/data/file", true},
        {"loop-a", "", false},
        {"data/file/sub", "", false},                           // a file has no tail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path[0] == '/' ? t + c.path : inst + c.path;
        EXPECT_EQ(resolvedPath(path), *c.resolved ? t + c.resolved : std::string());
        EXPECT_EQ(isInsideFolder(inst, path), c.inside);
        // The folder named through a link, or without its separator, is the same folder.
        EXPECT_EQ(isInsideFolder(t + "/inst-link", path), c.inside);
        EXPECT_EQ(isInsideFolder(t + "/inst", path), c.inside);
    }
    // A folder not made yet holds what will be made in it; the root holds all but itself.
    EXPECT_TRUE(isInsideFolder(t + "/later/", t + "/later/a"));
    EXPECT_FALSE(isInsideFolder(t + "/later/", t + "/later2/a"));
    EXPECT_TRUE(isInsideFolder("/", t));
    EXPECT_FALSE(isInsideFolder("/", "/"));
    EXPECT_FALSE(isInsideFolder(t + "/loop", inst + "loop-a"));
    EXPECT_EQ(resolvedPath(""), "");
    // Above the root is the root, as the system has it.
    EXPECT_EQ(resolvedPath("/.."), "/");
    EXPECT_EQ(resolvedPath("/../.." + t + "/inst/data/file"), t + "/inst/data/file");
    EXPECT_FALSE(isInsideFolder(inst, "/../../etc/passwd"));
}

TEST(ResolvedPath, ARelativePathStartsAtTheWorkingFolder) {
    R_TestTempDir temp;
    const std::string t = fs::canonical(temp.path()).string();
    fs::create_directory(t + "/d");
    fs::create_directory_symlink(t + "/d", t + "/l");
    const fs::path before = fs::current_path();
    fs::current_path(t + "/l");
    EXPECT_EQ(resolvedPath("x"), t + "/d/x");
    EXPECT_EQ(resolvedPath("."), t + "/d");
    EXPECT_EQ(resolvedPath("../l/.."), t);
    fs::current_path(before);
}
