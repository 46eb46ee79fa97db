// Smoke test of the updater's window on a private Xvfb display: one whole
// update from a loopback server, driven through the GTK main loop.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "pelam_updatedialog.h"
#include "pelam_updaterstrings.h"
#include "r_a_registry.h"
#include "r_filekeystore.h"
#include "r_platformservices.h"
#include "r_testhttpserver.h"
#include "r_testtemp.h"
#include "r_testxvfb.h"
#include "r_updatepacker.h"
#include "r_utf8.h"

namespace fs = std::filesystem;

namespace {

// Each pass turns the default GTK main context once without blocking, and sleeps 5 ms when nothing
// was pending. It ends with true once done holds, or with false after the limit (30 s by default).
// done is tested first, so a condition that already holds returns at once.
bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The GTK label is copied into a std::string so that it can be compared by EXPECT_EQ.
std::string label(GtkWidget* button) { return gtk_button_get_label(GTK_BUTTON(button)); }

}  // namespace

// The installed program holds "old". The package maps a 100000-byte file to the name pelam2002 and
// is served at /update/u2.dat on loopback. The store's "exe" key points at the installed file, and
// after the update that file must hold the new bytes.
TEST(UpdateDialog, RunsOneWholeUpdateAndThenOffersOnlyOk) {
    R_TestTempDir temp;
    fs::create_directory(temp.file("inst"));
    writeWholeFile(temp.file("inst/pelam2002"), "old");
    writeWholeFile(temp.file("new"), std::string(100000, 'n'));
    std::string error;
    ASSERT_TRUE(writeUpdatePackage(temp.file("u2.dat"), "Verze 2", {{temp.file("new"), "pelam2002"}}, error)) << error;
    R_TestHttpServer server;
    server.serve("/update/u2.dat", readWholeFile(temp.file("u2.dat")));
    // The registry keeps its keys in a file store under etc, with a second file as fallback, all
    // inside the temporary folder.
    R_A_Registry store(std::make_unique<R_FileKeyStore>(temp.file("etc"), "j2002"), temp.file("fallback.dat"));
    store.setString("exe", temp.file("inst/pelam2002"));

    Pelam_Updater::Setup setup;
    setup.url = server.base() + "/update/u2.dat";
    setup.store = &store;
    setup.ownPath = temp.file("update");
    setup.cacheDir = temp.file("cache");
    Pelam_UpdateDialog dialog(setup);
    // ended changes only through the callback given to setOnEnded, so it shows that the OK click
    // ended the dialog.
    bool ended = false;
    dialog.setOnEnded([&ended] { ended = true; });
    dialog.show();
    EXPECT_STREQ(gtk_window_get_title(dialog.window()), "Aktualizace programu Velbrana 2005");
    EXPECT_EQ(label(dialog.startButton()), "Zah\xC3\xA1jit aktualizaci");
    EXPECT_EQ(label(dialog.abortButton()), "P\xC5\x99" "eru\xC5\xA1it");
    EXPECT_FALSE(gtk_widget_get_sensitive(dialog.okButton()));

    gtk_button_clicked(GTK_BUTTON(dialog.startButton()));
    // Start is turned off at once by the click, before the worker has done anything.
    EXPECT_FALSE(gtk_widget_get_sensitive(dialog.startButton()));
    // The window keeps drawing while the worker runs: the main loop turns.
    ASSERT_TRUE(runUntil([&] { return dialog.finished(); }));
    EXPECT_TRUE(dialog.succeeded());
    EXPECT_EQ(readWholeFile(temp.file("inst/pelam2002")), std::string(100000, 'n'));
    // The dialog must show exactly eight lines. The first is the starting text converted from
    // Windows-1250 to UTF-8, the seventh the copy of pelam2002, and the eighth the success line.
    ASSERT_EQ(dialog.lineCount(), 8);
    EXPECT_EQ(dialog.lineText(0), cp1250ToUtf8(pelam_update_strings::kStarting));
    EXPECT_EQ(dialog.lineIcon(6), Pelam_Updater::kIconCopied);
    EXPECT_EQ(dialog.lineText(6), "Kop\xC3\xADruji pelam2002");
    EXPECT_EQ(dialog.lineIcon(7), Pelam_Updater::kIconSuccess);
    EXPECT_EQ(dialog.lineText(7), "Program aktualizov\xC3\xA1n.");
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(dialog.progressBar()), 1.0);
    EXPECT_TRUE(gtk_widget_get_sensitive(dialog.okButton()));
    EXPECT_FALSE(gtk_widget_get_sensitive(dialog.abortButton()));

    // The click ends the dialog synchronously: the callback has run and the window is hidden by
    // the time the click returns.
    gtk_button_clicked(GTK_BUTTON(dialog.okButton()));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(dialog.window())));
}

TEST(UpdateDialog, AbortWhileDownloadingWritesNothing) {
    R_TestTempDir temp;
    fs::create_directory(temp.file("inst"));
    writeWholeFile(temp.file("inst/pelam2002"), "old");
    R_A_Registry store(std::make_unique<R_FileKeyStore>(temp.file("etc"), "j2002"), temp.file("fallback.dat"));
    store.setString("exe", temp.file("inst/pelam2002"));
    // A server that takes the connection and never answers: the download
    // waits until the abort ends it.
    int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    Pelam_Updater::Setup setup;
    setup.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/update/u2.dat";
    setup.store = &store;
    setup.ownPath = temp.file("update");
    setup.cacheDir = temp.file("cache");
    {
        Pelam_UpdateDialog dialog(setup);
        dialog.show();
        gtk_button_clicked(GTK_BUTTON(dialog.startButton()));
        // The download has begun: its lines came back.
        ASSERT_TRUE(runUntil([&] { return dialog.lineCount() >= 3; }));
        gtk_button_clicked(GTK_BUTTON(dialog.abortButton()));
        // Right after the abort the dialog counts as ended but never as finished.
        EXPECT_TRUE(dialog.ended());
        EXPECT_FALSE(dialog.finished());
    }
    // The dialog's end waited for the aborted download.
    ::close(silent);
    // The installed program must still hold "old" after the aborted download.
    EXPECT_EQ(readWholeFile(temp.file("inst/pelam2002")), "old");
}

// The tests run on a display of their own: the executable starts itself
// again under the Xvfb wrapper.
int main(int argc, char** argv) {
    if (!restartOnXvfb(argc, argv, PELAM_WITH_XVFB)) return 1;
    // Platform services are installed, and gtk_init strips its own options from argv, before
    // Google Test parses what is left.
    R_PlatformServices::install();
    gtk_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
