// The update check: when the automatic check is due, what the description
// file on a loopback server gives, the question built from it, the thread of
// start-up and the start of the updater.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "pelam_log.h"
#include "pelam_strings.h"
#include "pelam_updatecheck.h"
#include "pelam_updatethread.h"
#include "r_a_registry.h"
#include "r_filekeystore.h"
#include "r_testhttpserver.h"
#include "r_testtemp.h"

namespace {

// Each call builds a fresh registry over a file key store in the temporary folder, with
// fallback.ini as its second file, so every test starts from its own store.
std::unique_ptr<R_A_Registry> newStore(const R_TestTempDir& temp) {
    return std::make_unique<R_A_Registry>(std::make_unique<R_FileKeyStore>(temp.path(), "j2002"),
                                          temp.file("fallback.ini"));
}

// Polls every 10 ms for up to 30 seconds and returns false on timeout, so a thread or process that
// never finishes fails the ASSERT instead of hanging the test run.
bool waitUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A fixed day number that the tests pass as today; the cases reach other days by adding to it.
constexpr long kDay = 2454000;

}  // namespace

// A check is due only when the program is installed, the updater is present, allow is non-zero and
// more than the interval has passed since the last day. A last day of -1 or 0 counts as never.
// With last kDay and interval 30, today kDay+30 is not due but kDay+31 is; with interval 2, kDay+3
// is due because 3 > 2.
TEST(UpdateSchedule, CheckIsDueOnlyWhenInstalledAllowedAndTheIntervalHasPassed) {
    struct Case {
        const char* id;
        bool installed, updater;
        int allow, last, interval;
        long today;
        bool due;
    };
    const Case cases[] = {
        {"never checked", true, true, 1, -1, 30, kDay, true},
        {"last day 0 counts as never", true, true, 1, 0, 30, kDay, true},
        {"interval plus one day", true, true, 1, kDay, 30, kDay + 31, true},
        {"exactly the interval", true, true, 1, kDay, 30, kDay + 30, false},
        {"checked today", true, true, 1, kDay, 30, kDay, false},
        {"short interval", true, true, 1, kDay, 2, kDay + 3, true},
        {"not installed", false, true, 1, -1, 30, kDay, false},
        {"no updater", true, false, 1, -1, 30, kDay, false},
        {"not allowed", true, true, 0, -1, 30, kDay, false},
        {"any non-zero allows", true, true, -2, -1, 30, kDay, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Pelam_UpdateCheck::Schedule s;
        s.installed = c.installed;
        s.updaterPresent = c.updater;
        s.allow = c.allow;
        s.last = c.last;
        s.interval = c.interval;
        s.today = c.today;
        EXPECT_EQ(Pelam_UpdateCheck::isDue(s), c.due);
    }
}

// With an empty store the defaults are not installed, allow 0, last -1 and interval 30. Once the
// values are stored, interval 7 with today kDay+8 makes the check due, since 8 > 7.
TEST(UpdateSchedule, SettingsAndTheirDefaults) {
    R_TestTempDir temp;
    auto store = newStore(temp);
    Pelam_UpdateCheck::Schedule s = Pelam_UpdateCheck::scheduleOf(*store, true, kDay);
    EXPECT_FALSE(s.installed);
    EXPECT_EQ(s.allow, 0);
    EXPECT_EQ(s.last, -1);
    EXPECT_EQ(s.interval, 30);
    store->setInt("is-installed", 1);
    store->setInt("update-allow", 1);
    store->setInt("update-last", kDay);
    store->setInt("update-interval", 7);
    s = Pelam_UpdateCheck::scheduleOf(*store, true, kDay + 8);
    EXPECT_TRUE(s.installed);
    EXPECT_TRUE(Pelam_UpdateCheck::isDue(s));
}

TEST(UpdateSchedule, TodayIsTheJulianDayNumberOfTheUtcDate) {
    // Seconds since the Unix epoch map to a day number, and the day changes at UTC midnight: one
    // second before it gives the previous number.
    EXPECT_EQ(Pelam_UpdateCheck::dayNumberOf(946684800), 2451545);  // 2000-01-01 00:00 UTC
    EXPECT_EQ(Pelam_UpdateCheck::dayNumberOf(946684799), 2451544);  // one second earlier
}

TEST(UpdateCheck, AddressesAreFormedFromTheBaseAndTheVersion) {
    // The description lives at base + "/update/u<version>.txt" and the package at the same path
    // with ".dat". A null or empty base falls back to the default home page, which must be an
    // https address.
    EXPECT_EQ(Pelam_UpdateCheck::descriptionUrl("http://h", 12), "http://h/update/u12.txt");
    EXPECT_EQ(Pelam_UpdateCheck::packageUrl("http://h", 0), "http://h/update/u0.dat");
    EXPECT_EQ(Pelam_UpdateCheck::baseUrl("http://mine"), "http://mine");
    EXPECT_EQ(Pelam_UpdateCheck::baseUrl(nullptr), Pelam_UpdateCheck::kDefaultHomePageUrl);
    EXPECT_EQ(Pelam_UpdateCheck::baseUrl(""), Pelam_UpdateCheck::kDefaultHomePageUrl);
    EXPECT_EQ(std::string(Pelam_UpdateCheck::kDefaultHomePageUrl).rfind("https://", 0), 0u);
}

// CheckForUpdate returns 1 when the description is there, 2 when the server answers without it and
// 0 when the server cannot be reached. Only the first 500 bytes are kept, and the text stops at a
// zero byte.
TEST(UpdateCheck, DescriptionPresentAbsentOrServerDown) {
    R_TestTempDir temp;
    R_TestHttpServer server;
    std::string longText(700, 'a');
    // 'Z' is put at index 499, the last byte kept, so a cut that is one byte short shows up.
    longText[499] = 'Z';
    server.serve("/update/u5.txt", longText);
    // The length 12 is given explicitly so that the embedded zero byte and the tail after it are
    // actually served.
    server.serve("/update/u6.txt", std::string("Verze 6\0tail", 12));
    std::string down = "http://127.0.0.1:" + std::to_string(R_TestHttpServer::closedPort());
    struct Case {
        const char* id;
        std::string url;
        int result;
        std::string description;
    };
    const Case cases[] = {
        {"present: first 500 bytes", Pelam_UpdateCheck::descriptionUrl(server.base(), 5), 1, longText.substr(0, 500)},
        {"present: text ends at a zero byte", Pelam_UpdateCheck::descriptionUrl(server.base(), 6), 1, "Verze 6"},
        {"absent", Pelam_UpdateCheck::descriptionUrl(server.base(), 7), 2, ""},
        {"server down", Pelam_UpdateCheck::descriptionUrl(down, 5), 0, ""},
    };
    R_Downloader downloader(temp.file("cache"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Filled in beforehand so the test shows that both the absent and the unreachable results
        // clear the description rather than leave it as it was.
        std::string description = "left from before";
        EXPECT_EQ(Pelam_UpdateCheck::CheckForUpdate(downloader, c.url, description), c.result);
        EXPECT_EQ(description, c.description);
    }
}

TEST(UpdateCheck, QuestionTakesTheDescriptionAsPlainText) {
    // The description goes in place of the question's %s as plain text: its own "%" and "%s" come
    // out literally and are not formatted again.
    std::string question = Pelam_UpdateCheck::updateQuestion("50% %s %d");
    std::string expected = pelam_strings::kUpdateQuestion;
    expected.replace(expected.find("%s"), 2, "50% %s %d");
    EXPECT_EQ(question, expected);
}

TEST(UpdateThread, DueCheckReportsTheDescriptionAndSetsTheLastDay) {
    R_TestTempDir temp;
    R_TestHttpServer server;
    server.serve("/update/u3.txt", "Nova data 2006");
    // An empty file named "update" in the program folder is enough for the updater to count as
    // present.
    writeWholeFile(temp.file("update"), "");
    auto store = newStore(temp);
    store->setInt("is-installed", 1);
    store->setInt("update-allow", 1);
    Pelam_Log log;
    log.setLevel(4);
    std::mutex mutex;
    std::vector<std::string> reported;
    // The version 3 in the setup makes the thread ask for /update/u3.txt.
    Pelam_UpdateThread::Setup setup{temp.path() + "/", server.base(), 3, temp.file("cache")};
    // The callback runs on the update thread, so the mutex guards the reported list against the
    // test thread reading it.
    auto thread = Pelam_UpdateThread::StartUpdateThread(log, *store, setup, kDay, [&](const std::string& d) {
        std::lock_guard<std::mutex> lock(mutex);
        reported.push_back(d);
    });
    ASSERT_TRUE(thread);
    // The last day is stored as soon as the thread starts, before it finishes; the test checks it
    // before it waits.
    EXPECT_EQ(store->getInt("update-last", -1), kDay);
    ASSERT_TRUE(waitUntil([&] { return thread->finished(); }));
    EXPECT_EQ(reported, std::vector<std::string>{"Nova data 2006"});
    // Log level 4 makes these lines appear, each ending in "\r\n".
    EXPECT_EQ(log.getText(),
              "Starting Update Thread...\r\nEntering Update Thread...\r\nRequesting UPDATE...\r\n"
              "Finishing Update Thread...\r\n");

    // The next start on the same day checks nothing.
    EXPECT_FALSE(Pelam_UpdateThread::StartUpdateThread(log, *store, setup, kDay, [](const std::string&) {}));
}

// The running server serves nothing here, so it answers "absent", while the closed port gives
// "unreachable". Neither reports anything, and neither writes the "Requesting" line that a present
// description produces.
TEST(UpdateThread, NothingIsReportedWhenTheServerHasNoUpdateOrIsDown) {
    R_TestTempDir temp;
    R_TestHttpServer server;
    writeWholeFile(temp.file("update"), "");
    std::string down = "http://127.0.0.1:" + std::to_string(R_TestHttpServer::closedPort());
    for (const std::string& base : {server.base(), down}) {
        SCOPED_TRACE(base);
        auto store = newStore(temp);
        store->setInt("is-installed", 1);
        store->setInt("update-allow", 1);
        store->setInt("update-last", -1);
        Pelam_Log log;
        log.setLevel(4);
        bool reported = false;
        Pelam_UpdateThread::Setup setup{temp.path() + "/", base, 3, temp.file("cache")};
        auto thread = Pelam_UpdateThread::StartUpdateThread(log, *store, setup, kDay,
                                                            [&](const std::string&) { reported = true; });
        ASSERT_TRUE(thread);
        ASSERT_TRUE(waitUntil([&] { return thread->finished(); }));
        EXPECT_FALSE(reported);
        // A failed check still waits a whole interval.
        EXPECT_EQ(store->getInt("update-last", -1), kDay);
        EXPECT_EQ(log.getText().find("Requesting"), std::string::npos);
    }
}

// Without the "update" file no thread starts, and update-last stays unset, so the default -1 comes
// back.
TEST(UpdateThread, NoCheckWithoutTheUpdaterEvenWhenAllowed) {
    R_TestTempDir temp;
    auto store = newStore(temp);
    store->setInt("is-installed", 1);
    store->setInt("update-allow", 1);
    Pelam_Log log;
    Pelam_UpdateThread::Setup setup{temp.path() + "/", "http://127.0.0.1:1", 3, temp.file("cache")};
    EXPECT_FALSE(Pelam_UpdateThread::StartUpdateThread(log, *store, setup, kDay, [](const std::string&) {}));
    EXPECT_EQ(store->getInt("update-last", -1), -1);
}

TEST(UpdateCheck, UpdaterStartsWithThePackageAddressAndTheLastDayIsSet) {
    R_TestTempDir temp;
    auto store = newStore(temp);
    std::string dir = temp.path() + "/";
    // The script writes its argument count and its first argument to a temporary file and then
    // renames it, so the test never reads a half-written file while it polls for "update.args".
    writeWholeFile(temp.file("update"), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
    ::chmod(temp.file("update").c_str(), 0700);
    std::string error;
    // startUpdater stores the given day as the last day and starts the updater without waiting for
    // it; the expected "1\n<url>\n" shows that the package address is its only argument.
    ASSERT_TRUE(Pelam_UpdateCheck::startUpdater(*store, dir, "http://h/update/u3.dat", kDay + 5, error)) << error;
    EXPECT_EQ(store->getInt("update-last", -1), kDay + 5);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp.file("update.args")); }));
    EXPECT_EQ(readWholeFile(temp.file("update.args")), "1\nhttp://h/update/u3.dat\n");

    // Once the updater file is gone, starting it fails and the reason is put in error.
    std::filesystem::remove(temp.file("update"));
    EXPECT_FALSE(Pelam_UpdateCheck::startUpdater(*store, dir, "http://h/update/u3.dat", kDay + 6, error));
    EXPECT_FALSE(error.empty());
}
