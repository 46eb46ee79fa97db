// Test support: what a folder holds, every entry below it with its kind,
// mode and bytes (a link with where it leads), so that a test can say that a
// failed change left a tree byte for byte as it was, and what changed when
// it did not.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "r_pathutil.h"

using R_TestTree = std::map<std::string, std::string>;

// Relative path -> "file <mode> <bytes>", "dir <mode>", "link <target>" or
// "other"; the empty map when dir cannot be read.
inline R_TestTree treeOf(const std::string& dir) {
    namespace fs = std::filesystem;
    R_TestTree tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string what;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        if (S_ISLNK(st.st_mode)) {
            what = "link " + fs::read_symlink(it->path(), ec).string();
        } else if (S_ISDIR(st.st_mode)) {
            what = std::string("dir ") + mode;
        } else if (S_ISREG(st.st_mode)) {
            std::string bytes;
            readWholeFile(path, bytes);
            what = std::string("file ") + mode + " " + bytes;
        } else {
            what = "other";
        }
        tree[it->path().lexically_relative(dir).string()] = what;
    }
    return tree;
}

// The entries that differ between two trees, one line each ("+" added, "-"
// gone, "~" changed, each with its start); empty when they are equal.
inline std::string treeChanges(const R_TestTree& before, const R_TestTree& after) {
    auto start = [](const std::string& what) { return what.substr(0, 60); };
    std::string changes;
    for (const auto& [path, what] : before) {
        auto now = after.find(path);
        if (now == after.end()) changes += "- " + path + ": " + start(what) + "\n";
        else if (now->second != what) changes += "~ " + path + ": " + start(what) + " -> " + start(now->second) + "\n";
    }
    for (const auto& [path, what] : after)
        if (before.count(path) == 0) changes += "+ " + path + ": " + start(what) + "\n";
    return changes;
}
