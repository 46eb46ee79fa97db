// The main window's menu as data and the window's command helpers that need
// no display: which items start-up keeps, the command line, and the request
// lock as the window's commands take it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "pelam_commandlock.h"
#include "pelam_mainmenu.h"
#include "pelam_winmain.h"

// The cases show that install goes when no installer is present, and that the other flags remove
// items only together with flag 16: with 16, install also goes when already installed, when the
// store does not write the machine-wide key, or with 32; 128 removes internet data and 256 removes
// print.
TEST(MainMenu, StartupKeepsTheItemsThatApply) {
    using M = Pelam_MainMenu;
    struct Case {
        const char* id;
        M::State state;
        std::set<int> removed;
    };
    // flags, installed, installer present, store writes the machine-wide key
    const std::vector<Case> cases = {
        {"plain", {0, false, true, true}, {}},
        {"no-installer", {0, false, false, true}, {M::kInstall}},
        {"flags-need-16", {32 | 128 | 256, true, true, false}, {}},
        {"16-installed", {16, true, true, true}, {M::kInstall}},
        {"16-store-in-file", {16, false, true, false}, {M::kInstall}},
        {"16-no-install", {16 | 32, false, true, true}, {M::kInstall}},
        {"16-keeps-install", {16, false, true, true}, {}},
        {"16-no-internet", {16 | 128, false, true, true}, {M::kInternetData}},
        {"16-no-print", {16 | 256, false, true, true}, {M::kPrint}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::set<int> removed;
        // Each item that keeps rejects for the state is counted as removed.
        for (const M::Item& item : M::items())
            if (!M::keeps(item.id, c.state)) removed.insert(item.id);
        EXPECT_EQ(removed, c.removed);
    }
}

// Each popup's items must stand in one run: a popup is put into closed when the run moves past it,
// and meeting it again fails the check.
TEST(MainMenu, ItemsOfOnePopupStandTogetherWithCommandIdsInRange) {
    std::set<std::string> closed;
    const char* current = nullptr;
    for (const Pelam_MainMenu::Item& item : Pelam_MainMenu::items()) {
        EXPECT_GE(item.id, Pelam_MainMenu::kFirstCommand);
        EXPECT_LE(item.id, Pelam_MainMenu::kLastCommand);
        std::string popup = item.popup ? item.popup : "";
        if (item.popup != current) {
            if (current) closed.insert(current);
            EXPECT_EQ(closed.count(popup), 0u) << "popup split: " << popup;
            current = item.popup;
        }
    }
}

TEST(CommandLine, TakesTheHeadlessOptionThenTheFileCutTo256Bytes) {
    struct Case {
        const char* id;
        std::vector<std::string> args;
        bool headless;
        std::string argument;
    };
    const std::vector<Case> cases = {
        {"none", {}, false, ""},
        {"file", {"dite.xml"}, false, "dite.xml"},
        {"headless", {"--headless"}, true, ""},
        {"headless-file", {"--headless", "dite.xml"}, true, "dite.xml"},
        {"option-only-first", {"dite.xml", "--headless"}, false, "dite.xml"},
        {"long", {std::string(300, 'a')}, false, std::string(256, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::string> args = c.args;
        // The program name goes in front as argv[0], so the cases list only the real arguments.
        args.insert(args.begin(), "pelam2002");
        std::vector<char*> argv;
        // The pointers stay valid because args outlives the parse call.
        for (std::string& a : args) argv.push_back(a.data());
        // The option counts only as the first argument, and the file argument is cut to 256 bytes,
        // so 300 characters become 256.
        Pelam_CommandLine line = Pelam_CommandLine::parse(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.headless, c.headless);
        EXPECT_EQ(line.argument, c.argument);
    }
}

TEST(CommandLock, WindowThreadTakesItAgainAndOtherThreadsWait) {
    std::mutex requestLock;
    Pelam_CommandLock lock(requestLock);
    std::atomic<bool> served{false};
    std::thread server;
    {
        // The guard can be taken again on the same thread while already held, and held() stays
        // true until the outer guard ends.
        Pelam_CommandLock::Guard outer(lock);
        {
            Pelam_CommandLock::Guard inner(lock);  // a nested loop's handler: no deadlock
            EXPECT_TRUE(lock.held());
        }
        EXPECT_TRUE(lock.held());
        server = std::thread([&] {
            std::lock_guard<std::mutex> page(requestLock);
            served = true;
        });
        // The wait gives the server thread time to block on the request mutex that the command
        // lock is holding.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(served) << "a page was served while a command held the lock";
    }
    // Once the outer guard has released the mutex, the server can lock it and finish.
    server.join();
    EXPECT_TRUE(served);
    EXPECT_FALSE(lock.held());
}
