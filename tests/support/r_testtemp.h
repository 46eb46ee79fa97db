// Test support: a private temporary folder that is removed with everything in
// it when the test ends, whole-file read and write helpers, and a guard that
// sets an environment variable for one test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "r_pathutil.h"

class R_TestTempDir {
public:
    R_TestTempDir() {
        std::string pattern = ::testing::TempDir() + "pelamXXXXXX";
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path_ = pattern;
    }
    ~R_TestTempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    R_TestTempDir(const R_TestTempDir&) = delete;
    R_TestTempDir& operator=(const R_TestTempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of a file in the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The file's bytes; empty when it cannot be read.
inline std::string readWholeFile(const std::string& path) {
    std::string text;
    readWholeFile(path, text);
    return text;
}

// Everything written to a stream opened by tmpfile().
inline std::string readWholeStream(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<char>(c));
    return out;
}

inline void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Sets an environment variable for the life of the guard (unsets it for a
// null value) and restores the previous state afterwards.
class R_TestEnv {
public:
    R_TestEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    R_TestEnv(const char* name, const std::string& value) : R_TestEnv(name, value.c_str()) {}
    ~R_TestEnv() {
        if (had_) {
            ::setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    R_TestEnv(const R_TestEnv&) = delete;
    R_TestEnv& operator=(const R_TestEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};
