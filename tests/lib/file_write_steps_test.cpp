// The steps of a file write as the file system sees them, through a fake
// file system that records every call and fails the one it is told to: an
// atomic write is temporary file, writes, sync, close, rename, folder sync,
// and whichever step fails, the target is never renamed over.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "r_a_filesystem.h"
#include "r_fileoutputstream.h"

namespace {

// Fake file system that stands in for the global one while it lives: each call is logged in calls,
// file bodies are kept in contents by path, and a call whose text starts with failing reports
// failure.
class RecordingFileSystem final : public R_A_FileSystem {
public:
    // install hands back the file system it replaces, and the destructor installs that one again.
    RecordingFileSystem() : previous_(R_A_FileSystem::install(this)) {}
    ~RecordingFileSystem() override { R_A_FileSystem::install(previous_); }

    class RecordedFile final : public File {
    public:
        RecordedFile(RecordingFileSystem& fs, std::string name) : fs_(fs), name_(std::move(name)) {}
        // The step is logged before it is checked, so a failed write still appears in calls but
        // appends nothing; a temporary file that is never written has no entry in contents.
        bool write(const unsigned char* bytes, size_t n) override {
            if (!fs_.step("write " + name_)) return false;
            fs_.contents[name_].append(reinterpret_cast<const char*>(bytes), n);
            return true;
        }
        void startWriteBack(long long, long long) override {}
        bool sync() override { return fs_.step("sync " + name_); }
        bool close() override { return fs_.step("close " + name_); }

    private:
        RecordingFileSystem& fs_;
        std::string name_;
    };

    std::unique_ptr<File> create(const std::string& path) override {
        if (!step("create " + path)) return nullptr;
        // Creating a file empties any old body under that path.
        contents[path].clear();
        return std::make_unique<RecordedFile>(*this, path);
    }
    std::unique_ptr<File> createTemporary(const std::string& prefix, std::string& path) override {
        if (!step("temporary " + prefix)) return nullptr;
        // A fixed suffix, not a random one, keeps the temporary name predictable in the expected
        // call lists.
        path = prefix + "ABCDEF";
        return std::make_unique<RecordedFile>(*this, path);
    }
    Stamp stamp(const std::string&) override { return Stamp(); }
    std::string linkedFile(const std::string& path) override { return path; }
    bool rename(const std::string& from, const std::string& to) override {
        if (!step("rename " + from + " " + to)) return false;
        // operator[] gives an empty body for a source that was never written; the source entry is
        // then dropped.
        contents[to] = contents[from];
        contents.erase(from);
        return true;
    }
    bool remove(const std::string& path) override {
        // The body is erased before the step is checked, so even a failing remove leaves no body
        // behind.
        contents.erase(path);
        return step("remove " + path);
    }
    bool link(const std::string& existing, const std::string& name) override {
        return step("link " + existing + " " + name);
    }
    bool setMode(const std::string& path, unsigned) override { return step("mode " + path); }
    bool copyPermissions(const std::string& from, const std::string& to) override {
        return step("permissions " + from + " " + to);
    }
    bool syncFolder(const std::string& folder) override { return step("sync folder " + folder); }
    std::vector<std::string> ownFilesIn(const std::string&, const std::string&) override { return {}; }
    struct HeldLock final : Lock {
        bool isHeld() const override { return true; }
    };
    std::unique_ptr<Lock> lockExclusive(const std::string&, bool, const std::string&, LockRefusal*) override {
        return std::make_unique<HeldLock>();
    }

    // Records the call; false when it is the one to fail.
    bool step(const std::string& call) {
        calls.push_back(call);
        // rfind at position 0 tests for a prefix. The empty string is a prefix of every call, so
        // the second test is what lets every step succeed while failing is unset.
        return call.rfind(failing, 0) != 0 || failing.empty();
    }

    std::vector<std::string> calls;
    std::map<std::string, std::string> contents;
    std::string failing;  // the calls that start with this fail

private:
    R_A_FileSystem* previous_;
};

// Feeds the bytes one at a time through putByte and returns what commit reports.
bool writeAll(const std::string& path, R_FileOutputStream::Mode mode, const std::string& bytes) {
    R_FileOutputStream out(path, mode);
    for (char c : bytes) out.putByte(static_cast<unsigned char>(c));
    return out.commit();
}

}  // namespace

TEST(FileWriteSteps, AtomicWriteSyncsTheTemporaryFileRenamesItThenSyncsTheFolder) {
    RecordingFileSystem fs;
    fs.contents["/d/db.dat"] = "old";
    EXPECT_TRUE(writeAll("/d/db.dat", R_FileOutputStream::Mode::Atomic, "new"));
    // The temporary file is the target name plus .tmp- in the same folder. The target's
    // permissions are copied onto it before the rename, and the target's folder /d is synced last.
    EXPECT_EQ(fs.calls, (std::vector<std::string>{
                            "temporary /d/db.dat.tmp-",
                            "write /d/db.dat.tmp-ABCDEF",
                            "sync /d/db.dat.tmp-ABCDEF",
                            "close /d/db.dat.tmp-ABCDEF",
                            "permissions /d/db.dat /d/db.dat.tmp-ABCDEF",
                            "rename /d/db.dat.tmp-ABCDEF /d/db.dat",
                            "sync folder /d",
                        }));
    EXPECT_EQ(fs.contents, (std::map<std::string, std::string>{{"/d/db.dat", "new"}}));
}

// A scratch write (a page's picture) is renamed into place like an atomic
// one, but neither it nor its folder is synced, and its permissions are its own.
TEST(FileWriteSteps, DirectWriteIsSyncedAndAScratchWriteIsRenamedIntoPlaceUnsynced) {
    struct Case {
        R_FileOutputStream::Mode mode;
        std::vector<std::string> calls;
    } cases[] = {
        {R_FileOutputStream::Mode::Direct, {"create p.bmp", "write p.bmp", "sync p.bmp", "close p.bmp"}},
        {R_FileOutputStream::Mode::Scratch,
         {"temporary p.bmp.tmp-", "write p.bmp.tmp-ABCDEF", "close p.bmp.tmp-ABCDEF",
          "rename p.bmp.tmp-ABCDEF p.bmp"}},
    };
    // A fresh fake for each mode keeps each call list to a single write.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        RecordingFileSystem fs;
        EXPECT_TRUE(writeAll("p.bmp", c.mode, "BM"));
        EXPECT_EQ(fs.calls, c.calls);
        EXPECT_EQ(fs.contents["p.bmp"], "BM");
    }
}

// For every failing step the write reports false, the target keeps its old body, and the calls
// logged after the failed one must equal tail.
TEST(FileWriteSteps, AFailedStepOfAnAtomicWriteLeavesTheTargetAndNoTemporaryFile) {
    // Each failing step, and the calls that follow it up to the end.
    struct Case {
        // Prefix matched against the call texts; the sync prefix names the temporary file so that
        // it cannot also match sync folder /d.
        const char* failing;
        // A failed temporary creation leaves nothing to clean up, so its tail is empty. A failed
        // write or sync is still followed by close, and any later failure by remove alone.
        std::vector<std::string> tail;
    } cases[] = {
        {"temporary", {}},
        {"write", {"close /d/db.dat.tmp-ABCDEF", "remove /d/db.dat.tmp-ABCDEF"}},
        {"sync /d/db.dat.tmp", {"close /d/db.dat.tmp-ABCDEF", "remove /d/db.dat.tmp-ABCDEF"}},
        {"close", {"remove /d/db.dat.tmp-ABCDEF"}},
        {"permissions", {"remove /d/db.dat.tmp-ABCDEF"}},
        {"rename", {"remove /d/db.dat.tmp-ABCDEF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        RecordingFileSystem fs;
        fs.contents["/d/db.dat"] = "old";
        fs.failing = c.failing;
        EXPECT_FALSE(writeAll("/d/db.dat", R_FileOutputStream::Mode::Atomic, "new"));
        EXPECT_EQ(fs.contents, (std::map<std::string, std::string>{{"/d/db.dat", "old"}}));
        // Index of the first logged call that starts with the failing prefix; the failed call is
        // logged too, because step records it before deciding.
        size_t failed = 0;
        while (failed < fs.calls.size() && fs.calls[failed].rfind(c.failing, 0) != 0) ++failed;
        ASSERT_LT(failed, fs.calls.size());
        // Everything logged after the failed call must equal the tail, so a missing or extra
        // cleanup step shows up.
        EXPECT_EQ(std::vector<std::string>(fs.calls.begin() + static_cast<long>(failed) + 1, fs.calls.end()), c.tail);
    }
}

TEST(FileWriteSteps, AFailedStepOfAScratchWriteLeavesTheNameAndNoTemporaryFile) {
    // A scratch write has no sync or permissions step, so these four steps are all that can fail.
    for (const char* failing : {"temporary", "write", "close", "rename"}) {
        SCOPED_TRACE(failing);
        RecordingFileSystem fs;
        fs.contents["/t/p.bmp"] = "old";
        fs.failing = failing;
        EXPECT_FALSE(writeAll("/t/p.bmp", R_FileOutputStream::Mode::Scratch, "new"));
        EXPECT_EQ(fs.contents, (std::map<std::string, std::string>{{"/t/p.bmp", "old"}}));
    }
}

// The folder sync comes after the rename, so its failure cannot take back the new target, yet
// commit still reports false.
TEST(FileWriteSteps, AFolderThatCannotBeSyncedAfterTheRenameIsReportedAsAFailure) {
    RecordingFileSystem fs;
    fs.contents["/d/db.dat"] = "old";
    fs.failing = "sync folder";
    EXPECT_FALSE(writeAll("/d/db.dat", R_FileOutputStream::Mode::Atomic, "new"));
    // The new file is in place all the same; nothing is left behind.
    EXPECT_EQ(fs.contents, (std::map<std::string, std::string>{{"/d/db.dat", "new"}}));
    EXPECT_EQ(fs.calls.back(), "sync folder /d");
}
