// The windowed program as a process on the test's display: a page ends it
// through window.external.exitJ2002(), and a second start's file reaches the
// first window's view.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "program_process.h"
#include "r_instancechannel.h"
#include "r_testdata.h"
#include "r_testhttpserver.h"

namespace {

// An installation whose program opens its window; the fixture pages "stay"
// (the default page) and "exit" (calls window.external.exitJ2002()).
void installWindowFixture(TempInstallation& inst, const std::string& extraSettings) {
    inst.keepDisplay();
    inst.writeSettings({"log-level=0", "port-number=0", "page-directory=pages", "knowledge-file-name=advisor.xml",
                        "registry-key=j2002test", extraSettings});
    inst.copyKnowledgeBase();
    for (const char* page : {"exit.htm", "stay.htm"})
        fs::copy_file(testDataPath(std::string("shell/window/") + page),
                      inst.file(std::string("pages/") + page));
}

// The socket file of the installation's instance channel: there once the
// first start holds the channel.
std::string channelSocket(const TempInstallation& inst) {
    R_TestEnv runtime("XDG_RUNTIME_DIR", inst.dir("run"));
    return R_InstanceChannel::defaultPath("j2002test");
}

// Runs the main loop until done() holds; false when the time passed first.
bool loopUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool hasSessionCookie(const std::vector<std::string>& heads, const std::string& key) {
    for (const std::string& head : heads)
        if (head.find("pelam_session=" + key) != std::string::npos) return true;
    return false;
}

}  // namespace

// A browser that opened the printed address sends the session cookie to
// every port of that host. The host is a loopback address of this run only,
// so a page of another server on 127.0.0.1 gets nothing; a server on the same
// random address still would (what remains, shown as a check of the test).
TEST(WindowProgram, HeadlessSessionCookieReachesNoServerOn127001) {
    gtk_init(nullptr, nullptr);
    TempInstallation inst;
    installWindowFixture(inst, "page-default=stay");
    ProgramRun run(inst, "first", {"--headless"});
    ASSERT_GT(run.waitForPort(), 0) << run.errors();
    const std::string page = "<html><head><title>elsewhere</title></head><body>x</body></html>";
    R_TestHttpServer other;                // 127.0.0.1, another port
    R_TestHttpServer sameHost(run.host());  // the program's own address, another port
    other.serve("/page", page, "text/html");
    sameHost.serve("/page", page, "text/html");

    // A browser session of its own, as a doctor's browser: cookies in memory.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    GtkWidget* window = gtk_offscreen_window_new();
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    auto shows = [view](const char* title) {
        return loopUntil([&] {
            const char* shown = webkit_web_view_get_title(view);
            return shown && std::string(shown) == title && !webkit_web_view_is_loading(view);
        });
    };
    webkit_web_view_load_uri(view, run.waitForLine(0).c_str());
    EXPECT_TRUE(shows("stay-page")) << run.errors();

    webkit_web_view_load_uri(view, (other.base() + "/page").c_str());
    EXPECT_TRUE(shows("elsewhere"));
    EXPECT_EQ(other.requests(), std::vector<std::string>{"/page"});
    EXPECT_FALSE(hasSessionCookie(other.heads(), run.key())) << other.heads().at(0);

    webkit_web_view_load_uri(view, (sameHost.base() + "/page").c_str());
    EXPECT_TRUE(shows("elsewhere"));
    EXPECT_TRUE(hasSessionCookie(sameHost.heads(), run.key())) << "the browser holds no cookie: the test shows nothing";

    gtk_widget_destroy(window);
    g_object_unref(context);
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}

TEST(WindowProgram, PageEndsTheProgramInOrderThroughExitJ2002) {
    TempInstallation inst;
    installWindowFixture(inst, "page-default=exit");
    ProgramRun run(inst, "first");
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.waitForExit(), 0) << run.errors();
    EXPECT_EQ(run.output(), "") << "the window shows the page; no address is printed";
    // Nothing changed the (new, empty) database: the exit writes no file.
    EXPECT_FALSE(fs::exists(inst.dir("docs") + "/j2002probands.dat")) << "an unchanged database was written";
    for (const auto& entry : fs::directory_iterator(inst.dir("run")))
        EXPECT_NE(entry.path().extension(), ".socket") << "the instance socket is left behind";
}

// The second start comes while the first is still starting up: it waits
// until the first window has taken its file, and only then ends with 0.
TEST(WindowProgram, SecondStartShowsItsFileInTheFirstWindow) {
    TempInstallation inst;
    installWindowFixture(inst, "page-default=stay\r\ntemp-proband-page=exit");
    fs::copy_file(testDataPath("shell/window/child.xml"), inst.file("child.xml"));
    ProgramRun first(inst, "first");
    ASSERT_TRUE(first.waitForFile(channelSocket(inst))) << first.errors();
    ProgramRun second(inst, "second", {"child.xml"});
    EXPECT_EQ(second.waitForExit(), 0) << second.errors();
    // The TEMP page of the file is the exit page: the first window ends.
    EXPECT_EQ(first.waitForExit(), 0) << first.errors();
}

TEST(WindowProgram, HeadlessOptionServesWithoutAWindow) {
    TempInstallation inst;
    installWindowFixture(inst, "page-default=stay");
    ProgramRun run(inst, "first", {"--headless"});
    int port = run.waitForPort();
    ASSERT_GT(port, 0) << run.errors();
    EXPECT_EQ(run.terminate(), 0) << run.errors();
}
