// The database commands' message boxes are shown with the request lock let
// go, so that pages load while the user reads them; the command's data work
// around them stays under the lock.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>

#include "database_commands_fixture.h"
#include "pelam_backup.h"
#include "pelam_commandlock.h"
#include "pelam_commanduihost.h"
#include "pelam_csvexport.h"
#include "pelam_databasechoice.h"
#include "pelam_twodatabases.h"
#include "r_testfaultyfilesystem.h"

namespace {

// True when another thread (a page being served) can take the lock now.
bool pageCanTake(std::mutex& requestLock) {
    return std::async(std::launch::async, [&] {
               if (!requestLock.try_lock()) return false;
               requestLock.unlock();
               return true;
           }).get();
}

class CommandBoxesTest : public DatabaseCommandsTest {};

TEST_F(CommandBoxesTest, BoxesLetPagesLoadAndTheCommandHoldsTheLockAroundThem) {
    std::unique_ptr<R_A_SimpleDB> db = open("main.dat");
    add(*db, "Eva", 3);
    ASSERT_TRUE(db->save());
    std::mutex requestLock;
    Pelam_CommandLock lock(requestLock);
    Pelam_CommandUiHost commandHost(host, lock);
    struct Case {
        const char* id;
        std::function<void()> run;  // shows at least one box
    };
    const std::vector<Case> cases = {
        {"backup written", [&] { Pelam_Backup(*db, *settings, commandHost).backup(dir.path()); }},
        {"backup failed",
         [&] {
             r_test::FaultyFileSystem fs;
             fs.failWritesAfter(0, Pelam_Backup::kFileName);
             Pelam_Backup(*db, *settings, commandHost).backup(dir.path());
         }},
        {"second database is the user's own",
         [&] {
             Pelam_TwoDatabases two({*db, security, kb, nullptr, true, *settings, commandHost});
             two.chooseSecond(db->getFileName());
         }},
        {"export failed",
         [&] { Pelam_CsvExport::run(*db, kb, {0}, dir.file("missing/x.csv"), true, *settings, commandHost); }},
        {"database file to be made", [&] { Pelam_DatabaseChoice::accept(dir.file("new.dat"), *settings, commandHost); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.boxes.clear();
        std::vector<bool> free;
        host.onBox = [&] {
            free.push_back(pageCanTake(requestLock));
        };
        {
            Pelam_CommandLock::Guard guard(lock);  // as the window runs a command
            c.run();
            EXPECT_TRUE(lock.held());
            EXPECT_FALSE(pageCanTake(requestLock)) << "the lock was not taken again after the box";
        }
        ASSERT_FALSE(host.boxes.empty());
        EXPECT_EQ(free, std::vector<bool>(host.boxes.size(), true)) << "a box was shown under the lock";
    }
    host.onBox = nullptr;
}

TEST(CommandLock, ReleasedLetsGoOnlyWhenHeldAndRestoresTheDepth) {
    std::mutex requestLock;
    Pelam_CommandLock lock(requestLock);
    {
        Pelam_CommandLock::Released released(lock);  // not held: nothing to let go
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(pageCanTake(requestLock));
    }
    Pelam_CommandLock::Guard outer(lock);
    Pelam_CommandLock::Guard inner(lock);
    {
        Pelam_CommandLock::Released released(lock);
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(pageCanTake(requestLock));
        Pelam_CommandLock::Guard handler(lock);  // a button's work within the dialog
        EXPECT_FALSE(pageCanTake(requestLock));
    }
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(pageCanTake(requestLock));
}

}  // namespace
