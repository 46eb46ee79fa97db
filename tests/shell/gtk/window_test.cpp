// Smoke tests of the main window on a real display (Xvfb): the program's own
// start-up over a temporary installation, the window and its browser view
// driven through the GTK main loop of the test.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pelam_application.h"
#include "pelam_gtkuihost.h"
#include "pelam_mainwindow.h"
#include "pelam_updatecheck.h"
#include "pelam_windowedprogram.h"
#include "r_a_registry.h"
#include "r_filekeystore.h"
#include "r_testhttpserver.h"
#include "r_testtemp.h"
#include "r_testxvfb.h"

namespace fs = std::filesystem;

namespace {

std::string testData(const std::string& name) { return std::string(std::getenv("PELAM_TEST_DATA")) + "/" + name; }

// Runs the main loop until done() holds; false when the time passed first.
bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A script's result as text; "exception: ..." when it threw.
class Evaluation {
public:
    Evaluation(WebKitWebView* view, const std::string& script) {
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, onDone, state_.get());
    }
    bool done() const { return state_->done; }
    const std::string& result() const { return state_->result; }
    // Waits for the result.
    std::string wait() {
        if (!runUntil([this] { return done(); })) return "timeout";
        return result();
    }

private:
    struct State {
        bool done = false;
        std::string result;
    };
    static void onDone(GObject* view, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<State*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value) {
            gchar* text = jsc_value_to_string(value);
            state->result = text ? text : "";
            g_free(text);
            g_object_unref(value);
        } else {
            state->result = std::string("exception: ") + (error ? error->message : "?");
            g_clear_error(&error);
        }
        state->done = true;
    }
    // Shared with the callback, which may come after the object is gone.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

std::string evaluate(WebKitWebView* view, const std::string& script) { return Evaluation(view, script).wait(); }

// The first top-level message box with this title, or none.
GtkMessageDialog* findMessageBox(const char* title) {
    GList* windows = gtk_window_list_toplevels();
    GtkMessageDialog* found = nullptr;
    for (GList* w = windows; w && !found; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        const char* caption = gtk_window_get_title(GTK_WINDOW(w->data));
        if (caption && std::string(caption) == title) found = GTK_MESSAGE_DIALOG(w->data);
    }
    g_list_free(windows);
    return found;
}

std::string messageText(GtkMessageDialog* box) {
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Acts on the windows that modal loops show, from a timer that fires inside
// those loops too: each step runs until it reports that it acted, then the
// next one; the timer goes with the object.
class ModalDriver {
public:
    explicit ModalDriver(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
        timer_ = g_timeout_add(20, onTick, this);
    }
    ~ModalDriver() { g_source_remove(timer_); }
    bool done() const { return next_ == steps_.size(); }

private:
    static gboolean onTick(gpointer data) {
        auto* self = static_cast<ModalDriver*>(data);
        if (!self->done() && self->steps_[self->next_]()) ++self->next_;
        return G_SOURCE_CONTINUE;
    }
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    guint timer_ = 0;
};

// Answers the next visible message box titled "Velbrana 2005", recording its text.
std::function<bool()> answerBox(std::vector<std::string>& texts, int response) {
    return [&texts, response] {
        GtkMessageDialog* box = findMessageBox("Velbrana 2005");
        if (!box) return false;
        texts.push_back(messageText(box));
        gtk_widget_hide(GTK_WIDGET(box));
        gtk_dialog_response(GTK_DIALOG(box), response);
        return true;
    };
}

// The first visible top-level dialog with this (UTF-8) title, or none.
GtkDialog* findDialog(const char* title) {
    GList* windows = gtk_window_list_toplevels();
    GtkDialog* found = nullptr;
    for (GList* w = windows; w && !found; w = w->next) {
        if (!GTK_IS_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        const char* caption = gtk_window_get_title(GTK_WINDOW(w->data));
        if (caption && std::string(caption) == title) found = GTK_DIALOG(w->data);
    }
    g_list_free(windows);
    return found;
}

// The first check button under a widget, or none.
GtkWidget* findCheckButton(GtkWidget* widget) {
    if (GTK_IS_CHECK_BUTTON(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next) found = findCheckButton(GTK_WIDGET(c->data));
    g_list_free(children);
    return found;
}

// The labels of the menu bar's items and of their popups, "Title: item|item".
std::vector<std::string> menuLabels(GtkWidget* bar) {
    std::vector<std::string> rows;
    GList* tops = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* t = tops; t; t = t->next) {
        std::string row = gtk_menu_item_get_label(GTK_MENU_ITEM(t->data)) ? gtk_menu_item_get_label(GTK_MENU_ITEM(t->data)) : "";
        if (GtkWidget* popup = gtk_menu_item_get_submenu(GTK_MENU_ITEM(t->data))) {
            row += ":";
            GList* items = gtk_container_get_children(GTK_CONTAINER(popup));
            for (GList* i = items; i; i = i->next) {
                const char* label = GTK_IS_SEPARATOR_MENU_ITEM(i->data) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(i->data));
                row += std::string(" ") + (label ? label : "?");
            }
            g_list_free(items);
        }
        rows.push_back(row);
    }
    g_list_free(tops);
    return rows;
}

// Whether a snapshot of the view holds more than a few colours.
int snapshotColours(WebKitWebView* view) {
    struct Shot {
        bool done = false;
        cairo_surface_t* surface = nullptr;
    } shot;
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* s = static_cast<Shot*>(data);
            s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            s->done = true;
        },
        &shot);
    if (!runUntil([&] { return shot.done; }) || !shot.surface) return 0;
    cairo_surface_flush(shot.surface);
    std::set<uint32_t> colours;
    int width = cairo_image_surface_get_width(shot.surface);
    int height = cairo_image_surface_get_height(shot.surface);
    int stride = cairo_image_surface_get_stride(shot.surface);
    const unsigned char* data = cairo_image_surface_get_data(shot.surface);
    for (int y = 0; data && y < height && colours.size() < 100; ++y)
        for (int x = 0; x < width; ++x) colours.insert(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    cairo_surface_destroy(shot.surface);
    return static_cast<int>(colours.size());
}

// The program with its window over a temporary installation: the bundled
// knowledge base and pages, the window's fixture pages, the fixture database
// (XML form) and private settings-store, documents and temporary folders.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool display = gtk_init_check(nullptr, nullptr);
        ASSERT_TRUE(display) << "no display";
        for (const char* sub : {"etc", "docs", "run", "tmp"}) fs::create_directory(dir_.file(sub));
        setenv("PELAM_MACHINE_SETTINGS_DIR", dir_.file("etc").c_str(), 1);
        setenv("PELAM_DOCUMENTS_DIR", dir_.file("docs").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        setenv("TMPDIR", dir_.file("tmp").c_str(), 1);
        for (const auto& entry : fs::directory_iterator(PELAM_CONTENT))
            fs::copy(entry.path(), fs::path(dir_.path()) / entry.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* page : {"exit.htm", "stay.htm"})
            fs::copy_file(testData(std::string("shell/window/") + page), dir_.file(std::string("pages/") + page));
        fs::copy_file(testData("shell/window/probands.xml"), dir_.file("docs/j2002probands.dat"));
        settings_ = readWholeFile(std::string(PELAM_CONTENT) + "/pelam2002.ini") +
                    "\r\nport-number=0\r\nregistry-key=j2002test\r\nlog-level=3\r\nproband-file-binary=0\r\n";
    }

    void TearDown() override {
        program_.reset();
        app_.reset();
    }

    // Starts the program with extra settings lines; the window is shown and
    // the default page asked for.
    void start(const std::string& extraSettings = "") {
        writeWholeFile(dir_.file("pelam2002.ini"), settings_ + extraSettings);
        app_ = std::make_unique<Pelam_Application>(host_);
        app_->setProgramFile(dir_.path() + "/", "pelam2002");
        app_->setRunReportAtExit(false);
        ASSERT_TRUE(app_->InitInstance()) << app_->GetLog().getText();
        program_ = std::make_unique<Pelam_WindowedProgram>(*app_, host_);
        ASSERT_TRUE(program_->start("")) << app_->GetLog().getText();
        view_ = program_->window()->browser()->view();
    }

    // Waits until the view has shown a page with this title.
    bool showsTitle(const std::string& title) {
        return runUntil([&] {
            const char* shown = webkit_web_view_get_title(view_);
            return shown && title == shown && !webkit_web_view_is_loading(view_);
        });
    }

    std::string address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(app_->GetPort()) + path; }

    R_TestTempDir dir_;
    std::string settings_;
    Pelam_GtkUiHost host_;
    std::unique_ptr<Pelam_Application> app_;
    std::unique_ptr<Pelam_WindowedProgram> program_;
    WebKitWebView* view_ = nullptr;
};

}  // namespace

TEST_F(WindowTest, ShowsTheStartPageUnderItsMenu) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(program_->window()->window())));
    EXPECT_STREQ(gtk_window_get_title(program_->window()->window()), "Velbrana 2005");
    EXPECT_GT(snapshotColours(view_), 4) << "the view looks blank";
    // No installer beside the program: no installation item.
    EXPECT_EQ(menuLabels(program_->window()->menuBar()),
              (std::vector<std::string>{
                  "_Program: Jdi na \xC3\xBAvodn\xC3\xAD _str\xC3\xA1nku _Tisk str\xC3\xA1nky... - O _programu... - _Konec programu",
                  "_Datab\xC3\xA1ze: Nahraj data probanda z internetu...",
                  "_Nastaven\xC3\xAD: Aktualizace po internetu...",
                  "_Extra: Zobrazen\xC3\xAD podrobn\xC3\xA9ho n\xC3\xA1vodu (vy\xC5\xBE" "aduje Adobe Acrobat)"}));
}

TEST_F(WindowTest, MenuFollowsTheStartupFlags) {
    const std::string program =
        "_Program: Jdi na \xC3\xBAvodn\xC3\xAD _str\xC3\xA1nku _Tisk str\xC3\xA1nky... - O _programu... - _Konec programu";
    const std::string database = "_Datab\xC3\xA1ze: Nahraj data probanda z internetu...";
    const std::string settings = "_Nastaven\xC3\xAD: Aktualizace po internetu...";
    const std::string extra = "_Extra: Zobrazen\xC3\xAD podrobn\xC3\xA9ho n\xC3\xA1vodu (vy\xC5\xBE" "aduje Adobe Acrobat)";
    struct Case {
        const char* id;
        const char* settings;
        bool menu;
        std::vector<std::string> rows;  // "?": an item drawn with its picture
    };
    const std::vector<Case> cases = {
        {"no-menu", "startup-flags=1\r\n", false, {}},
        {"removals-need-flag-16", "startup-flags=416\r\n", true, {program, database, settings, extra}},
        {"pictures-no-print-no-internet", "startup-flags=400\r\n", true, {"_Program: ? - O _programu... - ?", settings, extra}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        start(c.settings);
        GtkWidget* bar = program_->window()->menuBar();
        ASSERT_EQ(bar != nullptr, c.menu);
        if (bar) {
            EXPECT_EQ(menuLabels(bar), c.rows);
        }
        program_.reset();
        app_.reset();
    }
}

TEST_F(WindowTest, ExitJ2002EndsTheWindowAndOtherNamesAreErrors) {
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    EXPECT_EQ(evaluate(view_, "typeof window.external.exitJ2002"), "function");
    EXPECT_EQ(evaluate(view_, "try { window.external.ExitJ2002(); 'called' } catch (e) { e.name }"), "TypeError");
    EXPECT_EQ(evaluate(view_, "try { window.external.exitj2002(); 'called' } catch (e) { e.name }"), "TypeError");
    EXPECT_FALSE(program_->ended());
    evaluate(view_, "window.external.exitJ2002(); 'sent'");
    EXPECT_TRUE(runUntil([&] { return program_->ended(); }));
    EXPECT_EQ(program_->window()->browser(), nullptr) << "the view is torn down when the window ends";
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(program_->window()->window())));
}

TEST_F(WindowTest, ScriptBoxesCarryTheProgramsCaption) {
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    struct Case {
        const char* script;
        int response;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"alert('Pozor: v\\u00e1ha chyb\\u00ed'); 'closed'", GTK_RESPONSE_OK, "closed"},
        {"String(confirm('Pozor: v\\u00e1ha chyb\\u00ed'))", GTK_RESPONSE_OK, "true"},
        {"String(confirm('Pozor: v\\u00e1ha chyb\\u00ed'))", GTK_RESPONSE_CANCEL, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Evaluation running(view_, c.script);
        GtkMessageDialog* box = nullptr;
        ASSERT_TRUE(runUntil([&] { return (box = findMessageBox("Velbrana 2005")) != nullptr; }));
        EXPECT_EQ(messageText(box), "Pozor: v\xC3\xA1ha chyb\xC3\xAD");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), program_->window()->window());
        gtk_dialog_response(GTK_DIALOG(box), c.response);
        EXPECT_EQ(running.wait(), c.result);
        EXPECT_EQ(findMessageBox("Velbrana 2005"), nullptr);
    }
}

TEST_F(WindowTest, OnlyTheOwnServerIsShownInTheView) {
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    Pelam_BrowserView& browser = *program_->window()->browser();
    struct Case {
        std::string address;
        bool own;
    };
    const std::vector<Case> cases = {
        {address("/htm?_page=start"), true},
        {"http://localhost:" + std::to_string(app_->GetPort()) + "/", true},
        {address(""), true},
        {"http://127.0.0.1:1/htm?_page=start", false},
        {"http://127.0.0.1:" + std::to_string(app_->GetPort()) + "0/", false},
        {"https://127.0.0.1:" + std::to_string(app_->GetPort()) + "/", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(browser.isOwnSite(c.address), c.own) << c.address;
    // A page that sends the view elsewhere stays where it is.
    evaluate(view_, "location.href = 'http://127.0.0.1:1/elsewhere'; 'sent'");
    evaluate(view_, "window.open('http://127.0.0.1:1/other'); 'sent'");
    runUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view_)), address("/htm?_page=stay"));
    // A page of the program meant for a new window shows in the view.
    evaluate(view_, "document.getElementById('own').target = '_blank'; document.getElementById('own').click(); 'clicked'");
    EXPECT_TRUE(runUntil([&] { return program_->ended(); })) << "the exit page did not load in the view";
}

TEST_F(WindowTest, CommandsShowTheirPagesAndUnknownIdsDoNothing) {
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    webkit_web_view_load_uri(view_, address("/htm?_page=start").c_str());
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti"));
    for (int id : {40001, 40007, 40025}) program_->window()->OnMenuCommand(id);
    runUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_STREQ(webkit_web_view_get_title(view_), "D\xC4\x9Bti");
    program_->window()->OnMenuCommand(40006);
    EXPECT_TRUE(showsTitle("stay-page"));
    // The file of a second start is shown through the TEMP page.
    program_->handOver(testData("shell/window/child.xml"));
    EXPECT_TRUE(runUntil([&] {
        const char* uri = webkit_web_view_get_uri(view_);
        return uri && std::string(uri).find("/temp?") != std::string::npos && !webkit_web_view_is_loading(view_);
    }));
    EXPECT_NE(std::string(webkit_web_view_get_uri(view_)).find("Cyril"), std::string::npos);
    // "Konec programu" ends the window at once.
    program_->window()->OnMenuCommand(40004);
    EXPECT_TRUE(program_->ended());
}

TEST_F(WindowTest, AutomaticUpdateCheckAsksAndStartsTheUpdater) {
    R_TestHttpServer server;
    server.serve("/update/u3.txt", "Nov\xE1 data");
    {
        R_A_Registry store(std::make_unique<R_FileKeyStore>(dir_.file("etc"), "j2002test"), dir_.file("none.ini"));
        store.setInt("is-installed", 1);
        store.setInt("update-allow", 1);
    }
    // The updater records its argument.
    writeWholeFile(dir_.file("update"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    fs::permissions(dir_.file("update"), fs::perms::owner_all);
    std::vector<std::string> texts;
    ModalDriver driver({answerBox(texts, GTK_RESPONSE_OK), answerBox(texts, GTK_RESPONSE_YES)});
    start("home-page-url=" + server.base() + "\r\nversion=3\r\n");
    ASSERT_TRUE(runUntil([&] { return program_->ended(); })) << app_->GetLog().getText();
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Na internetu je dostupn\xC3\xA1 aktualizace programu Velbrana 2005.",
                         "Na internetu je dostupn\xC3\xA1 n\xC3\xA1sleduj\xC3\xAD" "c\xC3\xAD aktualizace programu Velbrana "
                         "2005: Nov\xC3\xA1 data. P\xC5\x99" "ejete si ji instalovat?"}));
    ASSERT_TRUE(runUntil([&] { return fs::exists(dir_.file("update.args")); }));
    EXPECT_EQ(readWholeFile(dir_.file("update.args")), server.base() + "/update/u3.dat\n");
    long today = Pelam_UpdateCheck::todayDayNumber();
    EXPECT_EQ(app_->GetSettings().getInt("update-last", -1), today);
}

TEST_F(WindowTest, UpdateSettingsStoreTheChoiceAndCheckAtOnce) {
    R_TestHttpServer server;  // has no update: message 27
    start("home-page-url=" + server.base() + "\r\nversion=3\r\n");
    const char* title = "Aktualizace prost\xC5\x99" "ednictv\xC3\xADm internetu";
    std::vector<std::string> texts;
    ModalDriver driver({
        [title] {
            GtkDialog* dialog = findDialog(title);
            if (!dialog) return false;
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(findCheckButton(GTK_WIDGET(dialog))), TRUE);
            gtk_dialog_response(dialog, 1067);  // "Zkontrolovat aktualizace na internetu teď"
            return true;
        },
        answerBox(texts, GTK_RESPONSE_OK),
        [title] {
            GtkDialog* dialog = findDialog(title);
            if (!dialog || !gtk_widget_get_sensitive(GTK_WIDGET(dialog))) return false;
            gtk_dialog_response(dialog, GTK_RESPONSE_OK);
            return true;
        },
    });
    program_->window()->OnMenuCommand(40021);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(texts, std::vector<std::string>{
                         "V sou\xC4\x8D" "asnosti nen\xC3\xAD dostupn\xC3\xA1 \xC5\xBE\xC3\xA1" "dn\xC3\xA1 aktualizace programu Velbrana 2005."});
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/update/u3.txt"});
    EXPECT_EQ(app_->GetSettings().getInt("update-allow", 0), 1);
    EXPECT_FALSE(program_->ended());
}

// The tests run on a display of their own: the executable starts itself
// again under the Xvfb wrapper.
int main(int argc, char** argv) {
    if (!restartOnXvfb(argc, argv, PELAM_WITH_XVFB)) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
