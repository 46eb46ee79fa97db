// The updater's work against a loopback server: a package from the packer is
// downloaded and installed into a temporary installation, and each failure
// (server, package, names, a place that cannot take a file, every step of
// the file system, a main program still running) is logged and leaves the
// installation as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "pelam_updater.h"
#include "pelam_updaterstrings.h"
#include "r_a_registry.h"
#include "r_binaryobjectlist.h"
#include "r_filekeystore.h"
#include "r_instancechannel.h"
#include "r_testfaultyfilesystem.h"
#include "r_testhttpserver.h"
#include "r_testtemp.h"
#include "r_testtree.h"
#include "r_updatepacker.h"

namespace fs = std::filesystem;
namespace text = pelam_update_strings;

namespace {

using Line = std::pair<int, std::string>;

// Keeps every logged line with its icon, in the order the updater sends them, so a test can
// compare a whole log with one EXPECT_EQ; lines pile up across runs until a test clears them.
class RecordingSink : public Pelam_Updater::Sink {
public:
    void line(int icon, const std::string& t) override { lines.emplace_back(icon, t); }
    // Only the latest received count is kept and the total is dropped; one test checks only that a
    // download reported more than zero bytes.
    void progress(long long received, long long) override { lastReceived = received; }
    std::vector<Line> lines;
    long long lastReceived = 0;
};

// Puts value in place of the first "%s" of pattern, the way the updater's messages are expected to
// read: with("Kopie %s", "data/new.txt") gives "Kopie data/new.txt". Only the first "%s" is
// replaced. If pattern has none, find gives npos and replace throws std::out_of_range.
std::string with(const char* pattern, const std::string& value) {
    std::string out = pattern;
    return out.replace(out.find("%s"), 2, value);
}

// An installation with the main program "pelam2002" and a folder "data", a
// settings store whose "exe" names the program, and a server for packages.
class UpdaterTest : public ::testing::Test {
protected:
    // Builds inst/ holding the "pelam2002" file with "old program" and an empty "data" folder,
    // plus a "src" folder for package sources. The store is written last, so its "exe" names a
    // file that already exists.
    UpdaterTest() {
        fs::create_directory(inst());
        fs::create_directory(inst() + "data");
        fs::create_directory(temp_.file("src"));
        writeWholeFile(inst() + "pelam2002", "old program");
        // Because "exe" names inst()'s program, the updater takes inst() as the installation, not
        // the folder of setup's ownPath.
        store_ = std::make_unique<R_A_Registry>(std::make_unique<R_FileKeyStore>(temp_.file("etc"), "j2002"),
                                                temp_.file("fallback.dat"));
        store_->setString("exe", inst() + "pelam2002");
    }

    // The trailing slash lets inst() + "name" form a path inside the folder; the expected
    // install-folder log line quotes it with that slash.
    std::string inst() const { return temp_.file("inst/"); }
    // A source file of a package.
    std::string source(const std::string& name, const std::string& bytes) const {
        // A second call with the same name overwrites the file. The bad-item test relies on this
        // and packs every hostile item from the one source "h".
        std::string path = temp_.file("src/" + name);
        writeWholeFile(path, bytes);
        return path;
    }
    // The package's bytes, served as u4.dat; its address.
    std::string servePackage(const std::vector<R_PackEntry>& entries, const std::string& title = "Verze 4") {
        // A packer failure fails the test with the packer's error but still serves whatever u4.dat
        // holds.
        std::string error;
        EXPECT_TRUE(writeUpdatePackage(temp_.file("u4.dat"), title, entries, error)) << error;
        // Serving the same path again replaces the bytes, which the damaged-package test uses to
        // swap in altered copies.
        server_.serve("/update/u4.dat", readWholeFile(temp_.file("u4.dat")));
        return server_.base() + "/update/u4.dat";
    }
    Pelam_Updater::Setup setup(const std::string& url) const {
        Pelam_Updater::Setup s;
        s.url = url;
        s.store = store_.get();
        // ownPath lies outside inst(), so an installation taken from it would differ from the one
        // the store names.
        s.ownPath = temp_.file("elsewhere/update");
        s.cacheDir = temp_.file("cache");
        s.pause = std::chrono::milliseconds(0);
        return s;
    }
    // The lines before the download's result.
    std::vector<Line> opening(const std::string& url) const {
        // Every run logs these three lines before the download's result. With the download line
        // and the summary and installing lines after them, a package's item lines start at index
        // 6, which several tests slice from.
        return {{104, text::kStarting}, {104, with(text::kInstallDir, inst())}, {104, with(text::kDownloading, url)}};
    }
    bool run(const Pelam_Updater::Setup& s) {
        // The flag is never set here, so a run can end only by finishing or failing; the cancel
        // test builds its own flag and sink.
        std::atomic<bool> cancel{false};
        return Pelam_Updater::run(s, sink_, cancel);
    }

    R_TestTempDir temp_;
    R_TestHttpServer server_;
    std::unique_ptr<R_A_Registry> store_;
    RecordingSink sink_;
};

// Takes a by value, so the caller's vector is copied and b is appended to the copy.
std::vector<Line> operator+(std::vector<Line> a, const std::vector<Line>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_F(UpdaterTest, PackageIsDownloadedAndEveryFileInstalled) {
    // One item replaces a file that exists and one creates a file in an existing folder, so both
    // kinds of write are checked.
    std::string url = servePackage({{source("p", "new program"), "pelam2002"}, {source("n", "new data"), "data/new.txt"}});
    ::chmod((inst() + "pelam2002").c_str(), 0751);
    EXPECT_TRUE(run(setup(url)));
    // The summary line holds the title and the item count (2) as bytes in Windows-1250, the
    // encoding in which the package stores its texts. The copying lines follow the package's
    // order.
    EXPECT_EQ(sink_.lines, (opening(url) + std::vector<Line>{
                                             {105, text::kDownloaded},
                                             {104, "Aktualizace: Verze 4 (2 soubor\xF9)"},
                                             {104, text::kInstalling},
                                             {103, with(text::kCopying, "pelam2002")},
                                             {103, with(text::kCopying, "data/new.txt")},
                                             {105, text::kDone},
                                         }));
    EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "new program");
    EXPECT_EQ(readWholeFile(inst() + "data/new.txt"), "new data");
    // The replaced file keeps the mode set by chmod above (0751), while the new file gets 0644.
    EXPECT_EQ(fs::status(inst() + "pelam2002").permissions(), static_cast<fs::perms>(0751)) << "mode of the replaced file";
    EXPECT_EQ(fs::status(inst() + "data/new.txt").permissions(), static_cast<fs::perms>(0644));
    EXPECT_GT(sink_.lastReceived, 0);
    // Only the two files and the folder: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(inst()), fs::directory_iterator()), 2);
}

TEST_F(UpdaterTest, DownloadFailuresAreLoggedAndNothingIsWritten) {
    struct Case {
        const char* id;
        std::string url;
        std::string error;
    };
    // A port on which the server class reports nothing listens, so the connection itself fails.
    std::string down = "http://127.0.0.1:" + std::to_string(R_TestHttpServer::closedPort()) + "/update/u4.dat";
    const Case cases[] = {
        {"not on the server yet", server_.base() + "/update/u4.dat", text::kNotYetAvailable},
        {"no connection", down, text::kNoNetwork},
        {"another failure names its code", "ftp://127.0.0.1/u4.dat", "Chyba Windows - selhalo p\xF8ipojen\xED k internetu #800c0008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        sink_.lines.clear();
        EXPECT_FALSE(run(setup(c.url)));
        // No download-finished line appears: both the cause and the closing failure line carry
        // icon 106.
        EXPECT_EQ(sink_.lines, (opening(c.url) + std::vector<Line>{{106, c.error}, {106, text::kFailed}}));
        EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "old program");
    }
}

TEST_F(UpdaterTest, DamagedPackageWritesNoFile) {
    std::string url = servePackage({{source("p", "new program"), "pelam2002"}, {source("n", "new"), "data/new.txt"}});
    struct Case {
        const char* id;
        // Counted from the end: on a package of N bytes, an offset of 4 changes byte N-4.
        size_t offsetFromEnd;  // of the byte changed
        unsigned char value;
    };
    const Case cases[] = {
        {"closing marker 0x10203041", 4, 0x41},
        {"checksum of the last object's bytes", 6, 'X'},
    };
    // Each case alters a fresh copy of the good bytes, so a change made by one case never carries
    // into the next.
    std::string good = readWholeFile(temp_.file("u4.dat"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string bytes = good;
        bytes[bytes.size() - c.offsetFromEnd] = static_cast<char>(c.value);
        server_.serve("/update/u4.dat", bytes);
        sink_.lines.clear();
        EXPECT_FALSE(run(setup(url)));
        // The damage is found after the download completes, so the download-finished line comes
        // before the damaged line.
        EXPECT_EQ(sink_.lines, (opening(url) + std::vector<Line>{{105, text::kDownloaded},
                                                                 {106, text::kDamaged},
                                                                 {106, text::kFailed}}));
        EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "old program");
        EXPECT_FALSE(fs::exists(inst() + "data/new.txt"));
    }
    // A truncated package too.
    server_.serve("/update/u4.dat", good.substr(0, good.size() / 2));
    sink_.lines.clear();
    EXPECT_FALSE(run(setup(url)));
    EXPECT_EQ(sink_.lines.at(4), Line(106, text::kDamaged));
    EXPECT_FALSE(fs::exists(inst() + "data/new.txt"));
}

// Every item is checked before anything is written: one bad item (a name
// that leaves the installation, also through a link to a folder or a file
// outside it, or a folder that does not exist) is named, and no file changes.
TEST_F(UpdaterTest, ABadItemIsNamedAndNothingIsWritten) {
    // The packer refuses such names, so the package is written here directly.
    fs::create_directory(temp_.file("outside"));
    // This file must still read "keep" at the end, whichever hostile name aimed at it.
    writeWholeFile(temp_.file("outside/victim"), "keep");
    // A link inside the installation to a folder outside, so "link/victim" would reach the victim
    // by path.
    fs::create_directory_symlink(temp_.file("outside"), inst() + "link");
    // A folder whose name only begins like the installation's, and a file
    // of the installation that is a link to a file outside.
    fs::create_directory(temp_.file("inst2"));
    fs::create_directory_symlink(temp_.file("inst2"), inst() + "sibling");
    // The item "data/linked.txt" names this link, so writing through it would change the victim.
    fs::create_symlink(temp_.file("outside/victim"), inst() + "data/linked.txt");
    R_BinaryObjectList package;
    package.setName("Zlomysl");
    // The names are a parent-folder escape, an absolute path, backslash-separated parts, a name
    // with an embedded NUL (three bytes), a nested escape, and three names that pass through the
    // links above.
    const std::vector<std::string> hostile = {"../outside/victim", temp_.file("outside/victim"), "data\\..\\x",
                                              std::string("a\0b", 3), "data/../../outside/victim",
                                              "link/victim", "sibling/x", "data/linked.txt"};
    // A good item comes before the hostile ones, so the test shows that even an item checked as
    // good is not written once a later item fails.
    ASSERT_TRUE(package.addFile(source("p", "new program"), "pelam2002"));
    for (const std::string& name : hostile) ASSERT_TRUE(package.addFile(source("h", "bad"), name));
    ASSERT_TRUE(package.addFile(source("d", "data"), "data/new.txt"));
    // Its folder "missing" does not exist; this item is logged as a failed copy (icon 106) rather
    // than as a refused name.
    ASSERT_TRUE(package.addFile(source("m", "x"), "missing/sub.txt"));
    ASSERT_TRUE(package.writeFile(temp_.file("bad.dat")));
    server_.serve("/update/bad.dat", readWholeFile(temp_.file("bad.dat")));
    std::string url = server_.base() + "/update/bad.dat";

    EXPECT_FALSE(run(setup(url)));
    std::vector<Line> installing;
    for (const std::string& name : hostile)
        installing.emplace_back(106, with(text::kRefusedName, name.substr(0, name.find('\0'))));
    installing.emplace_back(106, with(text::kCopying, "missing/sub.txt"));
    installing.emplace_back(106, text::kFailed);
    EXPECT_EQ(std::vector<Line>(sink_.lines.begin() + 6, sink_.lines.end()), installing);
    EXPECT_EQ(readWholeFile(temp_.file("outside/victim")), "keep");
    // The outside folder still holds only the victim: nothing was created beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.file("outside")), fs::directory_iterator()), 1);
    EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "old program");
    EXPECT_FALSE(fs::exists(inst() + "data/new.txt"));
    EXPECT_FALSE(fs::exists(inst() + "missing"));
}

// What stands where a file goes is looked at before anything is written: a
// folder or a pipe there is named, and no file changes.
TEST_F(UpdaterTest, APlaceThatCannotTakeAFileIsNamedAndNothingIsWritten) {
    std::string url = servePackage({{source("p", "new program"), "pelam2002"}, {source("b", "b"), "data/busy.txt"}});
    const std::string busy = inst() + "data/busy.txt";
    // Both cases use the same path; a pipe is included because opening a FIFO for writing blocks
    // until a reader appears.
    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a pipe");
        if (folder) {
            fs::create_directory(busy);
        } else {
            ASSERT_EQ(::mkfifo(busy.c_str(), 0600), 0);
        }
        // A snapshot of the whole tree; treeChanges gives "" when nothing differs between two
        // snapshots.
        const R_TestTree before = treeOf(inst());
        sink_.lines.clear();
        EXPECT_FALSE(run(setup(url)));
        EXPECT_EQ(std::vector<Line>(sink_.lines.begin() + 6, sink_.lines.end()),
                  (std::vector<Line>{{106, with(text::kCopying, "data/busy.txt")}, {106, text::kFailed}}));
        EXPECT_EQ(treeChanges(before, treeOf(inst())), "");
        // Cleared so the next case can create its own kind of entry at the same path.
        fs::remove(busy);
    }
}

// Whichever step of the update fails (the download's file, a file staged,
// an old file kept aside, a rename, a folder's sync), every file of the
// installation is left byte for byte, and no file is said to be copied.
TEST_F(UpdaterTest, EveryFailedStepLeavesTheInstallationByteForByte) {
    writeWholeFile(inst() + "data/old.txt", "old data");
    std::string url = servePackage({{source("p", "new program"), "pelam2002"},
                                    {source("n", "new data"), "data/new.txt"},
                                    {source("o", "newer data"), "data/old.txt"}});
    const R_TestTree before = treeOf(inst());
    // The n-th file-system call fails, for n = 1, 2, ... The loop ends at the first n that the run
    // never reaches. At that point a successful run has made n-1 calls, and the check below
    // requires at least 20.
    for (long long n = 1;; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " fails");
        sink_.lines.clear();
        r_test::FaultyFileSystem faulty;
        faulty.skipDiskWaits();
        faulty.failCall(n);
        bool updated = run(setup(url));
        // No injected failure took place, so this run must complete the whole update.
        if (faulty.failures() == 0) {
            EXPECT_TRUE(updated);
            EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "new program");
            EXPECT_EQ(readWholeFile(inst() + "data/new.txt"), "new data");
            EXPECT_EQ(readWholeFile(inst() + "data/old.txt"), "newer data");
            EXPECT_GT(n, 20);
            break;
        }
        EXPECT_FALSE(updated);
        ASSERT_FALSE(sink_.lines.empty());
        EXPECT_EQ(sink_.lines.back(), Line(106, text::kFailed));
        // Icon 103 marks a copy that succeeded, so no failed run may announce one.
        for (const Line& l : sink_.lines) EXPECT_NE(l.first, 103) << l.second;
        // ASSERT stops the loop at the first failing step that changed the installation, rather
        // than running later steps on top of it.
        ASSERT_EQ(treeChanges(before, treeOf(inst())), "");
    }
}

// An item named as a staged file once was ("x.update-new" beside "x") is a
// file like any other: each gets its own bytes.
TEST_F(UpdaterTest, AnItemNamedLikeAStagedFileGetsItsOwnBytes) {
    // The item that only looks like a staged copy comes first, so a run that reused that name for
    // staging would overwrite it or be overwritten.
    std::string url = servePackage({{source("s", "staged-like"), "pelam2002.update-new"},
                                    {source("p", "new program"), "pelam2002"}});
    EXPECT_TRUE(run(setup(url)));
    EXPECT_EQ(readWholeFile(inst() + "pelam2002.update-new"), "staged-like");
    EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "new program");
}

TEST_F(UpdaterTest, FileOfARunningProgramIsReplaced) {
    // A copy of sleep runs from inside the installation for 30 seconds, so its file is busy while
    // the update runs.
    fs::copy_file("/bin/sleep", inst() + "prog");
    std::string path = inst() + "prog";
    char arg[] = "30";
    char* argv[] = {path.data(), arg, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, nullptr), 0);
    // The mode is read before the update, so the check below shows that the replacement kept it.
    auto mode = fs::status(path).permissions();
    std::string url = servePackage({{source("p", "#!/bin/sh\nexit 7\n"), "prog"}});
    bool ok = run(setup(url));
    // With WNOHANG, waitpid returns 0 while the child is still alive. This is checked before the
    // kill, and shows the update did not end the program.
    bool stillRunning = ::waitpid(pid, nullptr, WNOHANG) == 0;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(readWholeFile(path), "#!/bin/sh\nexit 7\n");
    EXPECT_EQ(fs::status(path).permissions(), mode);
}

TEST_F(UpdaterTest, WritesOnlyAfterTheMainProgramHasEnded) {
    std::string url = servePackage({{source("p", "new program"), "pelam2002"}});
    std::string socket = temp_.file("j2002.socket");
    Pelam_Updater::Setup s = setup(url);
    // With a socket set, the updater waits for the main program up to waitLimit before writing.
    s.instanceSocket = socket;
    s.waitLimit = std::chrono::milliseconds(300);
    {
        // Still running past the limit: nothing is written.
        R_InstanceChannel running(socket);
        // Role First means this channel holds the socket, standing in for a main program that is
        // still running.
        ASSERT_EQ(running.claim(), R_InstanceChannel::Role::First);
        EXPECT_FALSE(run(s));
        // Index 6 is the first line after the download, summary and installing lines; the waiting
        // line comes there, before any file is written.
        EXPECT_EQ(sink_.lines.at(6), Line(104, text::kWaiting));
        EXPECT_EQ(sink_.lines.at(7), Line(106, text::kStillRunning));
        EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "old program");
    }
    // Ends while the updater waits: then the files are written.
    auto running = std::make_unique<R_InstanceChannel>(socket);
    ASSERT_EQ(running->claim(), R_InstanceChannel::Role::First);
    // The 20 s limit is far above the 300 ms after which the thread ends the channel, so the run
    // should see it end rather than time out.
    s.waitLimit = std::chrono::milliseconds(20000);
    std::thread ender([&running] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        running.reset();
    });
    sink_.lines.clear();
    EXPECT_TRUE(run(s));
    // Joined after the run; the thread captures running by reference, so it must not outlive this
    // scope.
    ender.join();
    EXPECT_EQ(sink_.lines.at(6), Line(104, text::kWaiting));
    EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "new program");
}

TEST_F(UpdaterTest, CancelledRunFailsAndWritesNothing) {
    // The sink sets the cancel flag when it sees a given line, as the
    // window's Cancel button would while the run goes on.
    class CancellingSink : public RecordingSink {
    public:
        CancellingSink(std::atomic<bool>& cancel, std::string at) : cancel_(cancel), at_(std::move(at)) {}
        void line(int icon, const std::string& t) override {
            RecordingSink::line(icon, t);
            // The flag is raised inside the callback, at the moment the updater logs that line and
            // before it goes on to its next step.
            if (t == at_) cancel_ = true;
        }

    private:
        // A reference to the same flag that run reads.
        std::atomic<bool>& cancel_;
        std::string at_;
    };
    std::string url = servePackage({{source("p", "new program"), "pelam2002"}, {source("n", "new"), "data/new.txt"}});
    std::string socket = temp_.file("j2002.socket");
    struct Case {
        const char* id;
        const char* at;
        bool mainRunning;
    };
    const Case cases[] = {
        {"after the download", text::kInstalling, false},
        {"while waiting for the main program", text::kWaiting, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // It stays null when the main program is not running. Reset at the end of each iteration,
        // it releases the socket before the next case.
        std::unique_ptr<R_InstanceChannel> running;
        Pelam_Updater::Setup s = setup(url);
        if (c.mainRunning) {
            running = std::make_unique<R_InstanceChannel>(socket);
            ASSERT_EQ(running->claim(), R_InstanceChannel::Role::First);
            s.instanceSocket = socket;
            s.waitLimit = std::chrono::milliseconds(20000);
        }
        std::atomic<bool> cancel{false};
        CancellingSink sink(cancel, c.at);
        EXPECT_FALSE(Pelam_Updater::run(s, sink, cancel));
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_EQ(sink.lines.back(), Line(106, text::kFailed));
        // No case may reach the done line, even though the second case cancels during the wait
        // rather than after the download.
        for (const Line& l : sink.lines) EXPECT_NE(l.second, text::kDone);
        EXPECT_EQ(readWholeFile(inst() + "pelam2002"), "old program");
        EXPECT_FALSE(fs::exists(inst() + "data/new.txt"));
    }
}

TEST_F(UpdaterTest, PackageNameIsShownAsItStands) {
    // The title holds printf conversions; the summary must show them as typed, so a run that
    // expanded them would not match.
    std::string url = servePackage({{source("p", "new program"), "pelam2002"}}, "Verze %d %s");
    EXPECT_TRUE(run(setup(url)));
    EXPECT_EQ(sink_.lines.at(4), Line(104, "Aktualizace: Verze %d %s (1 soubor\xF9)"));
}

TEST(Updater, CommandLineMustBeAnAddress) {
    // Each pair is a text and whether isUrl must accept it. A drive path has a colon but is
    // rejected, and so is a scheme starting with a digit, while "svn+ssh" is accepted.
    const std::pair<const char*, bool> cases[] = {
        {"http://h/update/u1.dat", true}, {"https://h/u", true}, {"svn+ssh://h", true}, {"c:\\update.dat", false},
        {"/tmp/u1.dat", false},           {"", false},           {"1http://h", false},  {"u1.dat", false},
    };
    // textCase is the text tested; url is the expected answer.
    for (const auto& [textCase, url] : cases) {
        SCOPED_TRACE(textCase);
        EXPECT_EQ(Pelam_Updater::isUrl(textCase), url);
    }
}

TEST(Updater, InstallationIsTheFolderOfTheMainProgramElseOfTheUpdater) {
    R_TestTempDir temp;
    R_A_Registry store(std::make_unique<R_FileKeyStore>(temp.file("etc"), "j2002"), temp.file("fallback.dat"));
    // With no "exe" stored, the installation is the folder of the updater's own path, with its
    // trailing slash.
    EXPECT_EQ(Pelam_Updater::installationDir(store, "/opt/pelam/update"), "/opt/pelam/");
    store.setString("exe", "/home/u/pelam2002/pelam2002");
    // Once "exe" is stored, its folder wins over the updater's own.
    EXPECT_EQ(Pelam_Updater::installationDir(store, "/opt/pelam/update"), "/home/u/pelam2002/");
}
