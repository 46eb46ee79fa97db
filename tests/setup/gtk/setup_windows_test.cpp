// Smoke test of the installer's windows on a private Xvfb display: the whole
// wizard driven through its dialogs installs from a small medium, then the
// installed copy's dialogs uninstall it again.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pelam_gtkhelpers.h"
#include "pelam_gtkuihost.h"
#include "pelam_setupflow.h"
#include "pelam_setupstrings.h"
#include "pelam_setupwindow.h"
#include "r_a_setupini.h"
#include "r_platformservices.h"
#include "r_testxvfb.h"
#include "setup_fixture.h"

namespace {

namespace text = pelam_setup;

// Whether the widget or one inside it is a label showing the text.
bool showsText(GtkWidget* widget, const std::string& utf8) {
    if (GTK_IS_LABEL(widget) && utf8 == gtk_label_get_text(GTK_LABEL(widget))) return true;
    if (!GTK_IS_CONTAINER(widget)) return false;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    bool found = false;
    for (GList* c = children; c && !found; c = c->next) found = showsText(GTK_WIDGET(c->data), utf8);
    g_list_free(children);
    return found;
}

// The first widget of the type inside the widget (depth first).
GtkWidget* findOfType(GtkWidget* widget, GType type, const std::string& label = std::string()) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) &&
        (label.empty() || (GTK_IS_BUTTON(widget) && label == gtk_button_get_label(GTK_BUTTON(widget)))))
        return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next) found = findOfType(GTK_WIDGET(c->data), type, label);
    g_list_free(children);
    return found;
}

// One scripted step: the dialog that shows the text, and what to do with it
// (true when the step is done).
struct Step {
    const char* cp1250Text;
    std::function<bool(GtkDialog*)> act;
};

// Plays the steps on the dialogs as they show, from the main loop of the
// modal dialogs; records the texts of steps whose dialog never came.
class Script {
public:
    explicit Script(std::deque<Step> steps) : steps_(std::move(steps)) {
        source_ = g_timeout_add(20, G_SOURCE_FUNC(+[](Script* s) { return s->tick(); }), this);
    }
    ~Script() {
        if (source_) g_source_remove(source_);
    }
    bool finished() const { return steps_.empty(); }

private:
    gboolean tick() {
        if (steps_.empty()) {
            source_ = 0;
            return G_SOURCE_REMOVE;
        }
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            GtkWidget* window = GTK_WIDGET(w->data);
            if (!GTK_IS_DIALOG(window) || !gtk_widget_get_visible(window)) continue;
            if (!showsText(window, toUtf8(steps_.front().cp1250Text))) continue;
            Step step = steps_.front();
            if (step.act(GTK_DIALOG(window))) steps_.pop_front();
            break;
        }
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }

    std::deque<Step> steps_;
    guint source_ = 0;
};

bool respond(GtkDialog* dialog, int response) {
    gtk_dialog_response(dialog, response);
    return true;
}

bool sensitive(GtkDialog* dialog, int response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
    return button && gtk_widget_get_sensitive(button);
}

// The licence page: the terms accepted, then "Další >>" once it may be pressed.
bool acceptTerms(GtkDialog* dialog) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(findOfType(GTK_WIDGET(dialog), GTK_TYPE_CHECK_BUTTON)), TRUE);
    return sensitive(dialog, GTK_RESPONSE_OK) && respond(dialog, GTK_RESPONSE_OK);
}

// "on", "off" or "off, greyed" for the dialog's check box of that label;
// "none" when it has none.
std::string checkState(GtkDialog* dialog, const char* cp1250Label) {
    GtkWidget* check = findOfType(GTK_WIDGET(dialog), GTK_TYPE_CHECK_BUTTON, toUtf8(cp1250Label));
    if (!check) return "none";
    std::string state = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) ? "on" : "off";
    return gtk_widget_get_sensitive(check) ? state : state + ", greyed";
}

// The copying page, left once the copying is done.
Step copyingDone() {
    return {text::kCopying, [](GtkDialog* d) { return sensitive(d, GTK_RESPONSE_OK) && respond(d, GTK_RESPONSE_OK); }};
}

// The finish page, left without running the program (not in a test); the
// state of its update check box goes to updates.
Step finishNoting(std::string& updates) {
    return {text::kFinished, [&updates](GtkDialog* d) {
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(findOfType(GTK_WIDGET(d), GTK_TYPE_CHECK_BUTTON)), FALSE);
                updates = checkState(d, text::kAllowUpdates);
                return respond(d, GTK_RESPONSE_OK);
            }};
}

}  // namespace

TEST(SetupWindows, WizardInstallsAndTheInstalledCopyUninstalls) {
    SetupFixture f;
    f.mediumFile("a.exe", "program");
    f.mediumFile("data/x1", "one");
    // The program's settings name its update server.
    f.mediumFile("a.ini", "home-page-url=https://velbrana.example.cz\r\n");
    R_A_SetupIni ini;
    ini.add("window-title", "Instalace");
    ini.add("main-text", "Velbrana 2005");
    ini.add("eula", "Podm\xEDnky\r\npou\x9Eit\xED");
    ini.add("files", "a.exe data/");
    ini.add("shortcut-target", "a.exe");
    const std::string prefix = f.file("prefix/velbrana");

    Pelam_SetupWindow window(ini);
    window.show();
    EXPECT_STREQ(gtk_window_get_title(window.window()), "Instalace");
    Pelam_GtkUiHost host;
    host.setMainWindow(window.window());

    bool nextWasOffLicence = true;
    std::string updatesOffered;
    Script install({
        {text::kWelcome,
         [&](GtkDialog* d) {
             gtk_entry_set_text(GTK_ENTRY(findOfType(GTK_WIDGET(d), GTK_TYPE_ENTRY)), prefix.c_str());
             return respond(d, GTK_RESPONSE_OK);
         }},
        {text::kString3, [](GtkDialog* d) { return respond(d, GTK_RESPONSE_YES); }},
        {text::kEulaHeading,
         [&](GtkDialog* d) {
             nextWasOffLicence = !sensitive(d, GTK_RESPONSE_OK);
             return acceptTerms(d);
         }},
        copyingDone(),
        finishNoting(updatesOffered),
    });
    Pelam_SetupFlow installing(f.places, ini, *f.store, f.file("docs"), window.window(), host);
    Pelam_SetupPages::RunChoice end = installing.run();
    EXPECT_TRUE(install.finished());
    EXPECT_TRUE(nextWasOffLicence);
    EXPECT_FALSE(end.run);
    EXPECT_EQ(end.command, prefix + "/a.exe");
    EXPECT_EQ(readWholeFile(prefix + "/data/x1"), "one");
    EXPECT_EQ(f.stored("is-installed"), "1");
    EXPECT_EQ(updatesOffered, "on");
    EXPECT_EQ(f.stored("update-allow"), "1");

    Pelam_SetupPlaces installed = f.places;
    installed.programDir = prefix + "/";
    installed.programFile = prefix + "/setup";
    // The uninstallation's window and dialogs bear its own title.
    std::vector<std::string> titles;
    auto titled = [&](GtkDialog* d, int response) {
        titles.push_back(gtk_window_get_title(GTK_WINDOW(d)));
        titles.push_back(gtk_window_get_title(window.window()));
        return respond(d, response);
    };
    Script uninstall({
        {text::kUninstallAsk, [&](GtkDialog* d) { return titled(d, 1); }},
        {text::kUninstalled, [&](GtkDialog* d) { return titled(d, GTK_RESPONSE_OK); }},
    });
    Pelam_SetupFlow uninstalling(installed, ini, *f.store, f.file("docs"), window.window(), host);
    uninstalling.run();
    EXPECT_TRUE(uninstall.finished());
    EXPECT_EQ(titles, std::vector<std::string>(4, toUtf8(text::kUninstallTitle)));
    EXPECT_FALSE(fs::exists(prefix));
    EXPECT_TRUE(fs::is_empty(f.places.userApplications));
    EXPECT_EQ(f.stored("is-installed"), "0");
    // The installed copy has no setup.ini: its window still bears a title.
    R_A_SetupIni none;
    Pelam_SetupWindow bare(none);
    EXPECT_EQ(std::string(gtk_window_get_title(bare.window())), toUtf8(text::kTitle));
}

// A user without a desktop folder is offered no desktop shortcut; a program
// whose settings name no update server gets no automatic updates (it would
// ask a placeholder address).
TEST(SetupWindows, NoDesktopShortcutWithoutADesktopAndNoUpdatesWithoutAnUpdateServer) {
    SetupFixture f;
    f.places.desktop.clear();
    f.mediumFile("a.exe", "program");
    R_A_SetupIni ini;
    ini.add("files", "a.exe");
    ini.add("shortcut-target", "a.exe");
    std::string desktopOffered, updatesOffered;
    Script install({
        {text::kWelcome,
         [&](GtkDialog* d) {
             desktopOffered = checkState(d, text::kDesktopShortcut);
             gtk_entry_set_text(GTK_ENTRY(findOfType(GTK_WIDGET(d), GTK_TYPE_ENTRY)), f.file("prefix").c_str());
             return respond(d, GTK_RESPONSE_OK);
         }},
        {text::kString3, [](GtkDialog* d) { return respond(d, GTK_RESPONSE_YES); }},
        {text::kEulaHeading, acceptTerms},
        copyingDone(),
        finishNoting(updatesOffered),
    });
    Pelam_GtkUiHost host;
    Pelam_SetupFlow(f.places, ini, *f.store, f.file("docs"), nullptr, host).run();
    EXPECT_TRUE(install.finished());
    EXPECT_EQ(desktopOffered, "none");
    EXPECT_EQ(updatesOffered, "off, greyed");
    EXPECT_EQ(f.stored("update-allow"), "0");
    EXPECT_EQ(f.stored("is-installed"), "1");
}

TEST(SetupWindows, AlreadyInstalledOffersTheStoredProgramAndCancelAsksFirst) {
    SetupFixture f;
    writeWholeFile(f.places.userApplications + "Tarn2002_v_1_1_uninstall.desktop", "x");
    f.store->setString("exe", "/opt/velbrana/pelam2002");
    R_A_SetupIni ini;
    Pelam_GtkUiHost host;
    Script already({
        {text::kAlreadyInstalled,
         [](GtkDialog* d) {
             gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(findOfType(GTK_WIDGET(d), GTK_TYPE_CHECK_BUTTON)), TRUE);
             return respond(d, GTK_RESPONSE_OK);
         }},
    });
    Pelam_SetupPages::RunChoice end = Pelam_SetupFlow(f.places, ini, *f.store, f.file("docs"), nullptr, host).run();
    EXPECT_TRUE(already.finished());
    EXPECT_TRUE(end.run);
    EXPECT_EQ(end.command, "/opt/velbrana/pelam2002");

    fs::remove(f.places.userApplications + "Tarn2002_v_1_1_uninstall.desktop");
    Script cancelled({
        {text::kWelcome, [](GtkDialog* d) { return respond(d, GTK_RESPONSE_CANCEL); }},
        {text::kAbortAsk, [](GtkDialog* d) { return respond(d, GTK_RESPONSE_CANCEL); }},  // "NE": stay
        {text::kWelcome, [](GtkDialog* d) { return respond(d, GTK_RESPONSE_CANCEL); }},
        {text::kAbortAsk, [](GtkDialog* d) { return respond(d, GTK_RESPONSE_OK); }},  // "ANO": end
    });
    end = Pelam_SetupFlow(f.places, ini, *f.store, f.file("docs"), nullptr, host).run();
    EXPECT_TRUE(cancelled.finished());
    EXPECT_FALSE(end.run);
    EXPECT_FALSE(fs::exists(f.places.home + ".local/opt/Tarn_2002"));
}

int main(int argc, char** argv) {
    if (!restartOnXvfb(argc, argv, PELAM_WITH_XVFB)) return 1;
    R_PlatformServices::install();
    gtk_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
