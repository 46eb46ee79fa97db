// Smoke tests of the main window on a real display (Xvfb): the program's own
// start-up over a temporary installation, the window and its browser view
// driven through the GTK main loop of the test.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pelam_application.h"
#include "pelam_databasestrings.h"
#include "pelam_gtkhelpers.h"
#include "pelam_gtkuihost.h"
#include "pelam_mainwindow.h"
#include "pelam_strings.h"
#include "pelam_updatecheck.h"
#include "pelam_windowedprogram.h"
#include "r_a_registry.h"
#include "r_filekeystore.h"
#include "r_platformservices.h"
#include "r_testhttpserver.h"
#include "r_testtemp.h"
#include "r_testxvfb.h"
#include "r_testdata.h"

namespace fs = std::filesystem;

namespace {


// Runs the main loop until done() holds; false when the time passed first.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A second start's hand-over from a thread of its own, as the channel's,
// while this thread runs the main loop: 1 taken, 0 refused, -1 no answer in
// time (the program is then finished, which ends the waiting).
int handOverFromChannel(Pelam_WindowedProgram& program, const std::string& file) {
    std::atomic<int> taken{-1};
    std::thread channel([&] { taken = program.handOver(file) ? 1 : 0; });
    bool answered = runUntil([&] { return taken != -1; });
    if (!answered) program.finish();
    channel.join();
    return answered ? taken.load() : -1;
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
        setEnv("PELAM_MACHINE_SETTINGS_DIR", dir_.file("etc"));
        setEnv("PELAM_DOCUMENTS_DIR", dir_.file("docs"));
        setEnv("XDG_RUNTIME_DIR", dir_.file("run"));
        setEnv("TMPDIR", dir_.file("tmp"));
        for (const auto& entry : fs::directory_iterator(PELAM_CONTENT))
            fs::copy(entry.path(), fs::path(dir_.path()) / entry.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* page : {"exit.htm", "stay.htm"})
            fs::copy_file(testDataPath(std::string("shell/window/") + page), dir_.file(std::string("pages/") + page));
        fs::copy_file(testDataPath("shell/window/probands.xml"), dir_.file("docs/j2002probands.dat"));
        settings_ = readWholeFile(std::string(PELAM_CONTENT) + "/pelam2002.ini") +
                    "\r\nport-number=0\r\nregistry-key=j2002test\r\nlog-level=3\r\nproband-file-binary=0\r\n";
    }

    void TearDown() override {
        program_.reset();
        app_.reset();
        while (!env_.empty()) env_.pop_back();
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

    // The desktop's default browser (see TestDesktop) appends each address
    // it is given to "browsed".
    void installBrowser() { setEnv("PELAM_TEST_BROWSED", dir_.file("browsed")); }

    // Waits until the view has shown a page with this title.
    bool showsTitle(const std::string& title) {
        return runUntil([&] {
            const char* shown = webkit_web_view_get_title(view_);
            return shown && title == shown && !webkit_web_view_is_loading(view_);
        });
    }

    std::string address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(app_->GetPort()) + path; }

    // Sets an environment variable until the test ends.
    void setEnv(const char* name, const std::string& value) { env_.push_back(std::make_unique<R_TestEnv>(name, value)); }

    R_TestTempDir dir_;
    // Restored before the folder goes, in the reverse order of setting.
    std::vector<std::unique_ptr<R_TestEnv>> env_;
    std::string settings_;
    Pelam_GtkUiHost host_;
    std::unique_ptr<Pelam_Application> app_;
    std::unique_ptr<Pelam_WindowedProgram> program_;
    WebKitWebView* view_ = nullptr;
};

}  // namespace

namespace {

// Answers the first dialog with this title that comes up (polled from the
// main loop, so also inside a modal dialog's own loop): inspect sees it,
// then it gets the response.
class DialogResponder {
public:
    DialogResponder(std::string title, std::function<void(GtkWindow*)> inspect, int response)
        : title_(std::move(title)), inspect_(std::move(inspect)), response_(response) {
        source_ = g_timeout_add(20, poll, this);
    }
    ~DialogResponder() {
        if (source_) g_source_remove(source_);
    }
    bool answered() const { return answered_; }

private:
    static gboolean poll(gpointer data) {
        auto* self = static_cast<DialogResponder*>(data);
        GList* windows = gtk_window_list_toplevels();
        GtkWindow* found = nullptr;
        for (GList* w = windows; w && !found; w = w->next) {
            GtkWindow* window = GTK_WINDOW(w->data);
            const char* title = gtk_window_get_title(window);
            if (GTK_IS_DIALOG(window) && gtk_widget_get_mapped(GTK_WIDGET(window)) && title && self->title_ == title)
                found = window;
        }
        g_list_free(windows);
        if (!found) return G_SOURCE_CONTINUE;
        if (self->inspect_) self->inspect_(found);
        self->answered_ = true;
        self->source_ = 0;
        gtk_dialog_response(GTK_DIALOG(found), self->response_);
        return G_SOURCE_REMOVE;
    }

    std::string title_;
    std::function<void(GtkWindow*)> inspect_;
    int response_;
    guint source_ = 0;
    bool answered_ = false;
};

// Every widget under a container, depth first.
void collect(GtkWidget* widget, std::vector<GtkWidget*>& all) {
    all.push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next) collect(GTK_WIDGET(c->data), all);
        g_list_free(children);
    }
}

// "label" for each button, "label!" for a disabled one, "=text" for each
// entry, "~text" for each text field, "'text" for each label.
std::vector<std::string> describe(GtkWindow* dialog) {
    std::vector<GtkWidget*> all;
    collect(GTK_WIDGET(dialog), all);
    std::vector<std::string> parts;
    for (GtkWidget* w : all) {
        if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)))
            parts.push_back(std::string(gtk_button_get_label(GTK_BUTTON(w))) + (gtk_widget_get_sensitive(w) ? "" : "!"));
        else if (GTK_IS_ENTRY(w))
            parts.push_back("=" + std::string(gtk_entry_get_text(GTK_ENTRY(w))));
        else if (GTK_IS_TEXT_VIEW(w)) {
            GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
            GtkTextIter from, to;
            gtk_text_buffer_get_bounds(buffer, &from, &to);
            gchar* text = gtk_text_buffer_get_text(buffer, &from, &to, FALSE);
            parts.push_back("~" + std::string(text));
            g_free(text);
        } else if (GTK_IS_LABEL(w) && !GTK_IS_ACCEL_LABEL(w) && !GTK_IS_BUTTON(gtk_widget_get_parent(w)))
            parts.push_back("'" + std::string(gtk_label_get_text(GTK_LABEL(w))));
    }
    return parts;
}

bool has(const std::vector<std::string>& parts, const std::string& part) {
    for (const std::string& p : parts)
        if (p == part) return true;
    return false;
}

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
                  "_Datab\xC3\xA1ze: _Vyber datab\xC3\xA1zi proband\xC5\xAF... - Pr\xC3\xA1" "ce s _datab\xC3\xA1zemi... Z\xC3\xA1lohuj datab\xC3\xA1zi... - _Nahraj data proband\xC5\xAF z programu Tarn2... _Export datab\xC3\xA1ze do souboru CSV (Excel)... Nahraj data probanda z internetu...",
                  "_Nastaven\xC3\xAD: Vyber _styl zobrazen\xC3\xAD str\xC3\xA1nek... Nastaven\xC3\xAD graf\xC5\xAF (percentily a SD)... Aktualizace po internetu...",
                  "_Extra: Zobrazen\xC3\xAD podrobn\xC3\xA9ho n\xC3\xA1vodu (vy\xC5\xBE" "aduje Adobe Acrobat) "
                  "Vytvo\xC5\x99" "en\xC3\xAD \"speci\xC3\xA1ln\xC3\xAD\" verze programu pro rodi\xC4\x8D" "e..."}));
}

TEST_F(WindowTest, MenuFollowsTheStartupFlags) {
    const std::string program =
        "_Program: Jdi na \xC3\xBAvodn\xC3\xAD _str\xC3\xA1nku _Tisk str\xC3\xA1nky... - O _programu... - _Konec programu";
    const std::string database = "_Datab\xC3\xA1ze: _Vyber datab\xC3\xA1zi proband\xC5\xAF... - Pr\xC3\xA1" "ce s _datab\xC3\xA1zemi... Z\xC3\xA1lohuj datab\xC3\xA1zi... - _Nahraj data proband\xC5\xAF z programu Tarn2... _Export datab\xC3\xA1ze do souboru CSV (Excel)... Nahraj data probanda z internetu...";
    const std::string settingsRow = "_Nastaven\xC3\xAD: Vyber _styl zobrazen\xC3\xAD str\xC3\xA1nek... Nastaven\xC3\xAD graf\xC5\xAF (percentily a SD)... Aktualizace po internetu...";
    const std::string help = "_Extra: Zobrazen\xC3\xAD podrobn\xC3\xA9ho n\xC3\xA1vodu (vy\xC5\xBE" "aduje Adobe Acrobat)";
    const std::string extra = help + " Vytvo\xC5\x99" "en\xC3\xAD \"speci\xC3\xA1ln\xC3\xAD\" verze programu pro rodi\xC4\x8D" "e...";
    struct Case {
        const char* id;
        const char* settings;
        bool menu;
        std::vector<std::string> rows;  // "?": an item drawn with its picture
    };
    const std::vector<Case> cases = {
        {"no-menu", "startup-flags=1\r\n", false, {}},
        {"removals-need-flag-16", "startup-flags=416\r\n", true, {program, database, settingsRow, extra}},
        {"pictures-no-print-no-internet", "startup-flags=400\r\n", true,
         {"_Program: ? - O _programu... - ?", "_Datab\xC3\xA1ze: _Vyber datab\xC3\xA1zi proband\xC5\xAF... - Pr\xC3\xA1" "ce s _datab\xC3\xA1zemi... ? - _Nahraj data proband\xC5\xAF z programu Tarn2... _Export datab\xC3\xA1ze do souboru CSV (Excel)...", settingsRow, help + " ?"}},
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
    // The run's problems show in the log box when the window ends, after the view has gone.
    app_->GetLog().print(3, "Something to report.");
    std::vector<std::string> parts;
    bool viewGone = false;
    DialogResponder endBox("Velbrana 2005", [&](GtkWindow* box) {
        parts = describe(box);
        viewGone = program_->window()->browser() == nullptr;
    }, GTK_RESPONSE_OK);
    evaluate(view_, "window.external.exitJ2002(); 'sent'");
    EXPECT_TRUE(runUntil([&] { return program_->ended(); }));
    EXPECT_TRUE(endBox.answered());
    EXPECT_TRUE(viewGone);
    EXPECT_TRUE(has(parts, "=P\xC5\x99i b\xC4\x9Bhu programu Velbrana 2005 do\xC5\xA1lo k n\xC4\x9Bkolika probl\xC3\xA9m\xC5\xAFm:"));
    EXPECT_TRUE(has(parts, "~<warning>Something to report.\n"));
    EXPECT_EQ(program_->window()->browser(), nullptr) << "the view is torn down when the window ends";
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(program_->window()->window())));
}

// A second start's file that the window can no longer show is refused, so
// the second start says so: while the window ends (its view gone, the run's
// problems in the log box), once it has ended, and while the program
// finishes with a hand-over still waiting for the main loop.
TEST_F(WindowTest, AnEndingWindowRefusesASecondStartsFile) {
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    const std::string child = testDataPath("shell/window/child.xml");
    app_->GetLog().print(3, "Something to report.");
    int whileEnding = -1;
    DialogResponder endBox("Velbrana 2005", [&](GtkWindow*) { whileEnding = handOverFromChannel(*program_, child); },
                           GTK_RESPONSE_OK);
    program_->window()->close();
    EXPECT_TRUE(endBox.answered());
    EXPECT_EQ(whileEnding, 0);
    EXPECT_EQ(handOverFromChannel(*program_, child), 0);

    std::atomic<int> late{-1};
    std::thread channel([&] { late = program_->handOver(child) ? 1 : 0; });
    program_->finish();
    channel.join();
    EXPECT_EQ(late, 0);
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
    installBrowser();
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
        {"http://127.0.0.1:2/htm?_page=start", false},
        {"http://127.0.0.1:" + std::to_string(app_->GetPort()) + "0/", false},
        {"https://127.0.0.1:" + std::to_string(app_->GetPort()) + "/", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(browser.isOwnSite(c.address), c.own) << c.address;
    // A page that sends the view elsewhere stays where it is.
    evaluate(view_, "location.href = 'http://127.0.0.1:2/elsewhere'; 'sent'");
    evaluate(view_, "window.open('http://127.0.0.1:2/other'); 'sent'");
    runUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view_)), address("/htm?_page=stay"));
    EXPECT_EQ(std::string(webkit_web_view_get_title(view_)), "stay-page");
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
    EXPECT_EQ(handOverFromChannel(*program_, testDataPath("shell/window/child.xml")), 1);
    EXPECT_TRUE(runUntil([&] {
        const char* uri = webkit_web_view_get_uri(view_);
        return uri && std::string(uri).find("/temp?") != std::string::npos && !webkit_web_view_is_loading(view_);
    }));
    EXPECT_NE(std::string(webkit_web_view_get_uri(view_)).find("Cyril"), std::string::npos);
    // "Konec programu" ends the window at once.
    program_->window()->OnMenuCommand(40004);
    EXPECT_TRUE(program_->ended());
}

namespace {

// Records a page's script errors and failed resources from its first line on.
constexpr const char* kErrorRecorder = R"JS(
window.__pelamErrors = [];
window.addEventListener('error', function (e) {
  var what = e.message || (e.target && (e.target.src || e.target.href)) || 'error';
  window.__pelamErrors.push(String(what));
}, true);
window.addEventListener('unhandledrejection', function (e) { window.__pelamErrors.push(String(e.reason)); });
)JS";

// What is wrong with the shown page: script errors, images that did not
// load, style sheets that did not load.
constexpr const char* kPageReport = R"JS((function () {
  var broken = Array.from(document.images).filter(function (i) { return !i.complete || i.naturalWidth === 0; })
                   .map(function (i) { return i.src; });
  var sheets = Array.from(document.querySelectorAll('link[rel=stylesheet]')).filter(function (l) { return !l.sheet; })
                   .map(function (l) { return l.href; });
  return JSON.stringify({ errors: window.__pelamErrors || ['no recorder'], broken: broken, sheets: sheets });
})())JS";

constexpr const char* kCleanReport = R"({"errors":[],"broken":[],"sheets":[]})";

// The value of "_page" in an address, or empty.
std::string pageOf(const std::string& address) {
    size_t at = address.find("_page=");
    if (at == std::string::npos) return std::string();
    at += 6;
    return address.substr(at, address.find('&', at) - at);
}

}  // namespace

TEST_F(WindowTest, EveryBundledPageLoadsWithoutBrokenImagesOrScriptErrors) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    WebKitUserScript* recorder = webkit_user_script_new(kErrorRecorder, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view_), recorder);
    webkit_user_script_unref(recorder);
    int finished = 0;
    gulong handler = g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer count) {
                                          if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(count);
                                      }),
                                      &finished);
    auto show = [&](const std::string& target) {
        int before = finished;
        webkit_web_view_load_uri(view_, target.c_str());
        return runUntil([&] { return finished > before; });
    };

    // Every page template that ships, by name.
    std::set<std::string> templates;
    for (const auto& entry : fs::directory_iterator(std::string(PELAM_CONTENT) + "/pages"))
        if (entry.path().extension() == ".htm") templates.insert(entry.path().stem().string());

    // Follow the links of the program's pages from the start page, each kind
    // of page once; commands in links are left alone.
    std::vector<std::string> queue{address("/htm?_page=start")};
    std::set<std::string> seen{"start"};
    std::string child;  // the fixture child's id, for pages reached only by forms
    for (size_t i = 0; i < queue.size(); ++i) {
        SCOPED_TRACE(queue[i]);
        ASSERT_TRUE(show(queue[i]));
        EXPECT_EQ(evaluate(view_, kPageReport), kCleanReport);
        std::string links = evaluate(view_, "Array.from(document.links).map(function (a) { return a.href; }).join('\\n')");
        size_t start = 0;
        while (start < links.size()) {
            size_t end = links.find('\n', start);
            std::string link = links.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? links.size() : end + 1;
            if (child.empty() && link.find("_p_id=") != std::string::npos)
                child = link.substr(link.find("_p_id=") + 6, link.find('&', link.find("_p_id=")) - link.find("_p_id=") - 6);
            std::string page = pageOf(link);
            if (page.empty() || link.find("_cmd=") != std::string::npos || !program_->window()->browser()->isOwnSite(link))
                continue;
            if (seen.insert(page).second) queue.push_back(link);
        }
    }
    EXPECT_FALSE(child.empty()) << "the fixture child is not listed";

    // The pages of a proband file, and those no link leads to.
    std::string temp = app_->OpenCommandLinePage(testDataPath("shell/window/child.xml"));
    std::vector<std::pair<std::string, std::string>> direct = {{"temp", temp}, {"temperr", address("/temp?_page=temperr")}};
    for (const std::string& name : templates)
        if (!seen.count(name) && name != "temp" && name != "temperr")
            direct.push_back({name, address("/htm?_page=" + name + "&_p_id=" + child)});
    for (const auto& [name, target] : direct) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(show(target));
        EXPECT_EQ(evaluate(view_, kPageReport), kCleanReport);
        seen.insert(name);
    }
    for (const std::string& name : templates) EXPECT_TRUE(seen.count(name)) << name;
    g_signal_handler_disconnect(view_, handler);
}

TEST_F(WindowTest, SmallCommandsShowTheirDialogs) {
    const std::string base = settings_ + "page-default=stay\r\n";
    settings_ = base + "version=1502\r\nhome-page-url=http://127.0.0.1:2/home\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    struct Case {
        int command;
        const char* title;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {40005, "Informace o programu", {"=1502", "http://127.0.0.1:2/home", "OK"}},
        {40020, "Data pacienta z internetu", {"Zeptej se serveru <---->!", "OK!", "Zru\xC5\xA1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> parts;
        DialogResponder responder(c.title, [&](GtkWindow* dialog) {
            parts = describe(dialog);
            EXPECT_EQ(gtk_window_get_transient_for(dialog), program_->window()->window());
        }, GTK_RESPONSE_CANCEL);
        program_->window()->OnMenuCommand(c.command);
        EXPECT_TRUE(responder.answered());
        for (const std::string& part : c.parts) EXPECT_TRUE(has(parts, part)) << part;
    }
    // Without a home page the about box has no button for it.
    program_.reset();
    app_.reset();
    settings_ = base;
    start();
    std::vector<std::string> parts;
    DialogResponder responder("Informace o programu", [&](GtkWindow* dialog) { parts = describe(dialog); },
                              GTK_RESPONSE_OK);
    program_->window()->OnMenuCommand(40005);
    // The bundled settings' version.
    const int version = R_A_SetupFile(std::string(PELAM_CONTENT) + "/pelam2002.ini").getInt(25, 0);
    EXPECT_GT(version, 0);
    EXPECT_TRUE(has(parts, "=" + std::to_string(version)));
    int buttons = 0;
    for (const std::string& part : parts) buttons += part.rfind("http", 0) == 0;
    EXPECT_EQ(buttons, 0);
}

namespace {

// A key pressed and released in the window, as the keyboard would send it to
// the window that has the focus.
void pressKey(GtkWindow* window, guint keyval) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

}  // namespace

TEST_F(WindowTest, EnterClosesTheAboutBox) {
    settings_ += "page-default=stay\r\nhome-page-url=http://127.0.0.1:2/home\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    // Presses Enter in the box once it shows; closes it by Cancel when it
    // is still there two seconds later.
    struct Press {
        GtkWindow* box = nullptr;
        gint64 pressedAt = 0;
        bool cancelled = false;
    } press;
    guint source = g_timeout_add(20, [](gpointer data) -> gboolean {
        auto* p = static_cast<Press*>(data);
        if (!p->box) {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w && !p->box; w = w->next) {
                const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
                if (GTK_IS_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)) && title &&
                    std::string(title) == "Informace o programu")
                    p->box = GTK_WINDOW(w->data);
            }
            g_list_free(windows);
            if (!p->box) return G_SOURCE_CONTINUE;
            pressKey(p->box, GDK_KEY_Return);
            p->pressedAt = g_get_monotonic_time();
            return G_SOURCE_CONTINUE;
        }
        if (g_get_monotonic_time() - p->pressedAt < 2000000) return G_SOURCE_CONTINUE;
        p->cancelled = true;
        gtk_dialog_response(GTK_DIALOG(p->box), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }, &press);
    program_->window()->OnMenuCommand(40005);
    if (!press.cancelled) g_source_remove(source);
    EXPECT_NE(press.box, nullptr);
    EXPECT_FALSE(press.cancelled) << "Enter left the box open";
    EXPECT_FALSE(fs::exists(dir_.file("browsed"))) << "Enter opened the home page";
}

TEST_F(WindowTest, PrintShowsTheSystemPrintDialogOverTheWindow) {
    settings_ += "page-default=stay\r\nlog-level=4\r\nie-print-template=print.htm\r\n";
    DialogResponder startupBox("Velbrana 2005", nullptr, GTK_RESPONSE_OK);  // the log's information lines
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    bool shown = false;
    guint source = g_timeout_add(20, [](gpointer data) -> gboolean {
        GList* windows = gtk_window_list_toplevels();
        GtkWidget* found = nullptr;
        for (GList* w = windows; w; w = w->next)
            if (std::string(G_OBJECT_TYPE_NAME(w->data)) == "GtkPrintUnixDialog" && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                found = GTK_WIDGET(w->data);
        g_list_free(windows);
        if (!found) return G_SOURCE_CONTINUE;
        *static_cast<bool*>(data) = true;
        gtk_dialog_response(GTK_DIALOG(found), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }, &shown);
    program_->window()->OnMenuCommand(40010);
    if (!shown) g_source_remove(source);
    EXPECT_TRUE(shown);
    EXPECT_NE(app_->GetLog().getText().find("Using print template: print.htm."), std::string::npos);
}

TEST_F(WindowTest, StartupProblemsShowInTheLogBoxOverTheWindow) {
    fs::remove(dir_.file("style.ini"));  // "No styles found." is a warning of start-up
    std::vector<std::string> parts;
    DialogResponder responder("Velbrana 2005", [&](GtkWindow* box) { parts = describe(box); }, GTK_RESPONSE_OK);
    start();
    EXPECT_TRUE(responder.answered());
    EXPECT_TRUE(has(parts, "=P\xC5\x99i spu\xC5\xA1t\xC4\x9Bn\xC3\xAD programu Velbrana 2005 do\xC5\xA1lo k n\xC3\xA1sleduj\xC3\xAD" "c\xC3\xADmu:"));
    EXPECT_TRUE(has(parts, "~<warning>No styles found.\n"));
    EXPECT_TRUE(showsTitle("D\xC4\x9Bti")) << "the default page follows the box";
}

TEST_F(WindowTest, CzechPathOfADamagedDatabaseReadsRightInTheLogBox) {
    const std::string database = dir_.file("D\xC4\x9Bti/datab\xC3\xA1ze.dat");  // UTF-8, as on the disk
    fs::create_directory(dir_.file("D\xC4\x9Bti"));
    writeWholeFile(database, "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<p_database><p_record><p_na");
    {
        R_A_Registry store(std::make_unique<R_FileKeyStore>(dir_.file("etc"), "j2002test"), dir_.file("none.ini"));
        store.setString("database", database);
    }
    std::vector<std::string> parts;
    bool wraps = false;
    DialogResponder responder("Velbrana 2005", [&](GtkWindow* box) {
        parts = describe(box);
        // The long line wraps within the box.
        std::vector<GtkWidget*> all;
        collect(GTK_WIDGET(box), all);
        for (GtkWidget* w : all)
            if (GTK_IS_TEXT_VIEW(w)) wraps = gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(w)) != GTK_WRAP_NONE;
    }, GTK_RESPONSE_OK);
    start();
    ASSERT_TRUE(responder.answered());
    EXPECT_TRUE(wraps);
    std::string log;
    for (const std::string& part : parts)
        if (part.rfind("~", 0) == 0) log += part;
    EXPECT_NE(log.find("ne\xC4\x8Diteln\xC3\xBD): " + database + "\n"), std::string::npos) << log;
}

TEST_F(WindowTest, InstallerIsOfferedAtTheFirstRunAndFromTheMenu) {
    // An installer that notes it ran.
    writeWholeFile(dir_.file("setup"), "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/installer-ran\"\n");
    fs::permissions(dir_.file("setup"), fs::perms::owner_all);
    // First run: the offer; "OK" goes on without installing.
    DialogResponder offer("Velbrana 2005", nullptr, GTK_RESPONSE_OK);
    start();
    EXPECT_TRUE(offer.answered());
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti"));
    // After the popups Program, Databaze and Nastaveni.
    EXPECT_EQ(menuLabels(program_->window()->menuBar())[3], "  << Instaluj Velbrana 2005 na harddisk >>  ");
    // The menu item asks first: No does nothing, Yes runs the installer and ends.
    for (int answer : {GTK_RESPONSE_NO, GTK_RESPONSE_YES}) {
        std::string question;
        DialogResponder ask("Velbrana 2005", [&](GtkWindow* box) { question = messageText(GTK_MESSAGE_DIALOG(box)); }, answer);
        program_->window()->OnMenuCommand(40018);
        EXPECT_NE(question.find("harddisk (aby jej bylo mo\xC5\xBEn\xC3\xA9 spou\xC5\xA1t\xC4\x9Bt bez CD ROM)?"), std::string::npos);
        EXPECT_EQ(program_->ended(), answer == GTK_RESPONSE_YES);
    }
    EXPECT_TRUE(runUntil([&] { return fs::exists(dir_.file("installer-ran")); }));
}

TEST_F(WindowTest, InstalledProgramOffersNoInstallation) {
    // The installation's copy of the installer, beside the installation's file list.
    writeWholeFile(dir_.file("setup"), "#!/bin/sh\n");
    fs::permissions(dir_.file("setup"), fs::perms::owner_all);
    writeWholeFile(dir_.file("setup.ins"), "list");
    DialogResponder offer("Velbrana 2005", nullptr, GTK_RESPONSE_OK);
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti"));
    EXPECT_FALSE(offer.answered());
    for (const std::string& label : menuLabels(program_->window()->menuBar()))
        EXPECT_EQ(label.find("Instaluj"), std::string::npos) << label;
}

TEST_F(WindowTest, LinkElsewhereOpensInTheDefaultBrowser) {
    installBrowser();
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page"));
    // The user clicks the link: a real button press on the view.
    std::string where = evaluate(view_, "var r = document.getElementById('outside').getBoundingClientRect();"
                                        "Math.round(r.left + 3) + ',' + Math.round(r.top + r.height / 2)");
    int x = std::atoi(where.c_str());
    int y = std::atoi(where.c_str() + where.find(',') + 1);
    GtkWidget* viewWidget = program_->window()->browser()->widget();
    GdkWindow* target = gtk_widget_get_window(viewWidget);
    if (!gtk_widget_get_has_window(viewWidget)) {  // the view draws on its parent's window
        GtkAllocation place;
        gtk_widget_get_allocation(viewWidget, &place);
        x += place.x;
        y += place.y;
    }
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(target)));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(target));
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
        event->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
        runUntil([] { return false; }, std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(runUntil([&] { return fs::exists(dir_.file("browsed")) && !readWholeFile(dir_.file("browsed")).empty(); }))
        << app_->GetLog().getText();
    EXPECT_EQ(readWholeFile(dir_.file("browsed")), "http://127.0.0.1:2/elsewhere\n");
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view_)), address("/htm?_page=stay")) << "the view stays";
}

TEST_F(WindowTest, HelpOpensTheManualInTheDesktopsViewer) {
    // The desktop's viewer of PDF files (see TestDesktop) notes what it was given.
    setEnv("PELAM_TEST_VIEWED", dir_.file("viewed"));
    writeWholeFile(dir_.file("help.pdf"), "%PDF-1.4\n%%EOF\n");
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page"));
    program_->window()->OnMenuCommand(40023);
    EXPECT_TRUE(runUntil([&] { return fs::exists(dir_.file("viewed")) && !readWholeFile(dir_.file("viewed")).empty(); }))
        << app_->GetLog().getText();
    EXPECT_EQ(readWholeFile(dir_.file("viewed")), dir_.file("help.pdf") + "\n");
}

// The widget of that name in the window, its internal children included.
GtkWidget* findNamed(GtkWidget* root, const std::string& name) {
    if (gtk_widget_get_name(root) == name) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    struct Search {
        const std::string* name;
        GtkWidget* found;
    } search{&name, nullptr};
    gtk_container_forall(
        GTK_CONTAINER(root),
        [](GtkWidget* child, gpointer data) {
            auto* s = static_cast<Search*>(data);
            if (!s->found) s->found = findNamed(child, *s->name);
        },
        &search);
    return search.found;
}

// The visible top-level window of that widget name, or none.
GtkWidget* findDialog(const std::string& name) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* w = windows; w && !found; w = w->next)
        if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && gtk_widget_get_name(GTK_WIDGET(w->data)) == name)
            found = GTK_WIDGET(w->data);
    g_list_free(windows);
    return found;
}

TEST_F(WindowTest, ImportWizardAddsTwoProbandsOfTheExportFile) {
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page")) << app_->GetLog().getText();
    // The predecessor's folder and a conversion tool that writes its export
    // file there: two children, their names in CP852 ("Nov\xE1k Jan",
    // "R\xF9\x9E" "ena \x8A\x9D" "astn\xE1" in Windows-1250).
    std::string tarn = dir_.file("Tarn 2") + "/";
    fs::create_directory(tarn);
    for (const char* name : {"T2.EXE", "DATA.DB", "DATA.PX", "CHILDREN.DB", "CHILDREN.PX"})
        writeWholeFile(tarn + name, "x");
    writeWholeFile(dir_.file("export.xml"),
                   "<import_list><import_proband><name>Nov\xA0k Jan</name><address>Brno</address>"
                   "<proband><info sex=\"male\" dob=\"5.6.2019\"/><data><record date=\"1.2.2021\">"
                   "<val var=\"HEIGHT\">80</val></record></data></proband></import_proband>"
                   "<import_proband><name>R\x85\xA7" "ena \xE6\x9C" "astn\xA0</name>"
                   "<proband><info sex=\"female\"/><data/></proband></import_proband></import_list>");
    std::string tool = dir_.file("convert.sh");
    writeWholeFile(tool, "#!/bin/sh\ncp '" + dir_.file("export.xml") + "' \"$(dirname \"$1\")/EXPORT.XML\"\n");
    fs::permissions(tool, fs::perms::owner_all);
    ASSERT_TRUE(app_->GetSettings().setString("tarn2-import-tool", tool));
    webkit_web_view_load_uri(view_, address("/htm?_page=start").c_str());
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti"));
    int before = app_->GetProbandDatabase().getN();

    // The user's part, played each time the main loop is idle: one action on
    // whichever dialog of the wizard is open.
    struct Script {
        std::string program;
        std::vector<std::string> seen;
        bool nextWasDisabled = false;
        int confirmed = 0;
    } script{tarn + "T2.EXE", {}, false, 0};
    guint driver = g_timeout_add(
        50,
        +[](gpointer data) -> gboolean {
            auto* s = static_cast<Script*>(data);
            auto note = [s](const char* step) {
                if (s->seen.empty() || s->seen.back() != step) s->seen.push_back(step);
            };
            auto press = [](GtkWidget* dialog, const char* name) {
                GtkWidget* button = findNamed(dialog, name);
                bool active = button && gtk_widget_get_sensitive(button);
                if (active) gtk_button_clicked(GTK_BUTTON(button));
                return active;
            };
            if (GtkWidget* dialog108 = findDialog("dialog-108")) {
                note("108");
                GtkWidget* field = findNamed(dialog108, "1009");
                if (field && s->program != gtk_entry_get_text(GTK_ENTRY(field)))
                    gtk_entry_set_text(GTK_ENTRY(field), s->program.c_str());
                else
                    press(dialog108, "1008");
            } else if (GtkWidget* dialog111 = findDialog("dialog-111")) {
                note("111");
                if (!press(dialog111, "1008")) {
                    s->nextWasDisabled = true;
                    press(dialog111, "1011");
                }
            } else if (GtkWidget* dialog110 = findDialog("dialog-110")) {
                note("110");
                if (!press(dialog110, "1008")) press(dialog110, "1012");
            } else if (GtkWidget* dialog112 = findDialog("dialog-112")) {
                note("112");
                press(dialog112, "1008");
            } else if (GtkWidget* dialog114 = findDialog("dialog-114")) {
                note("114");
                if (press(dialog114, "1")) ++s->confirmed;
            }
            return G_SOURCE_CONTINUE;
        },
        &script);
    program_->window()->OnMenuCommand(40002);
    g_source_remove(driver);

    EXPECT_EQ(script.seen, (std::vector<std::string>{"108", "111", "110", "112", "114"}));
    EXPECT_TRUE(script.nextWasDisabled) << "\"Dal\xC5\xA1\xC3\xAD >>>\" was enabled before the tool ran";
    EXPECT_EQ(script.confirmed, 2);
    R_A_SimpleDB& db = app_->GetProbandDatabase();
    EXPECT_EQ(db.getN(), before + 2);
    int novak = db.findByName("Nov\xE1k Jan");
    ASSERT_GE(novak, 0);
    EXPECT_EQ(db.getText(novak, 1).str(), "Brno");
    EXPECT_EQ(db.getProband(novak)->getRecordCount(), 1);
    int ruzena = db.findByName("R\xF9\x9E" "ena \x8A\x9D" "astn\xE1");
    ASSERT_GE(ruzena, 0);
    EXPECT_EQ(db.getProband(ruzena)->getSex(), 1);
    // Saved, and the default page follows.
    EXPECT_NE(readWholeFile(dir_.file("docs/j2002probands.dat")).find("Nov\xE1k Jan"), std::string::npos);
    EXPECT_TRUE(showsTitle("stay-page"));
}

TEST_F(WindowTest, AutomaticUpdateCheckAsksAndStartsTheUpdater) {
    R_TestHttpServer server;
    server.serve("/update/u3.txt", "Nov\xE1 data");
    {
        R_A_Registry store(std::make_unique<R_FileKeyStore>(dir_.file("etc"), "j2002test"), dir_.file("none.ini"));
        store.setInt("is-installed", 1);
        store.setInt("update-allow", 1);
    }
    // The updater records its arguments.
    writeWholeFile(dir_.file("update"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    fs::permissions(dir_.file("update"), fs::perms::owner_all);
    // Message 43, then the question, answered Yes.
    std::vector<std::string> texts;
    std::unique_ptr<DialogResponder> question;
    DialogResponder notice(
        "Velbrana 2005",
        [&](GtkWindow* box) {
            texts.push_back(messageText(GTK_MESSAGE_DIALOG(box)));
            question = std::make_unique<DialogResponder>(
                "Velbrana 2005", [&](GtkWindow* b) { texts.push_back(messageText(GTK_MESSAGE_DIALOG(b))); },
                GTK_RESPONSE_YES);
        },
        GTK_RESPONSE_OK);
    start("home-page-url=" + server.base() + "\r\nversion=3\r\n");
    ASSERT_TRUE(runUntil([&] { return program_->ended(); })) << app_->GetLog().getText();
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Na internetu je dostupn\xC3\xA1 aktualizace programu Velbrana 2005.",
                         "Na internetu je dostupn\xC3\xA1 n\xC3\xA1sleduj\xC3\xAD" "c\xC3\xAD aktualizace programu Velbrana "
                         "2005: Nov\xC3\xA1 data. P\xC5\x99" "ejete si ji instalovat?"}));
    ASSERT_TRUE(runUntil([&] { return fs::exists(dir_.file("update.args")); }));
    EXPECT_EQ(readWholeFile(dir_.file("update.args")), server.base() + "/update/u3.dat\n");
    EXPECT_EQ(app_->GetSettings().getInt("update-last", -1), Pelam_UpdateCheck::todayDayNumber());
}

TEST_F(WindowTest, UpdateSettingsStoreTheChoiceAndCheckAtOnce) {
    R_TestHttpServer server;  // has no update: message 27
    start("home-page-url=" + server.base() + "\r\nversion=3\r\n");
    const std::string title = "Aktualizace prost\xC5\x99" "ednictv\xC3\xADm internetu";
    std::vector<std::string> texts;
    std::unique_ptr<DialogResponder> box, closing;
    // The box is ticked and "Zkontrolovat aktualizace na internetu teď"
    // (1067) pressed; the answer's box is closed, then the dialog with OK.
    DialogResponder check(
        title,
        [&](GtkWindow* dialog) {
            std::vector<GtkWidget*> all;
            collect(GTK_WIDGET(dialog), all);
            for (GtkWidget* w : all)
                if (GTK_IS_CHECK_BUTTON(w)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), TRUE);
            box = std::make_unique<DialogResponder>(
                "Velbrana 2005",
                [&](GtkWindow* b) {
                    texts.push_back(messageText(GTK_MESSAGE_DIALOG(b)));
                    closing = std::make_unique<DialogResponder>(title, nullptr, GTK_RESPONSE_OK);
                },
                GTK_RESPONSE_OK);
        },
        1067);
    program_->window()->OnMenuCommand(40021);
    ASSERT_TRUE(closing && closing->answered());
    EXPECT_EQ(texts, std::vector<std::string>{
                         "V sou\xC4\x8D" "asnosti nen\xC3\xAD dostupn\xC3\xA1 \xC5\xBE\xC3\xA1" "dn\xC3\xA1 aktualizace programu Velbrana 2005."});
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/update/u3.txt"});
    EXPECT_EQ(app_->GetSettings().getInt("update-allow", 0), 1);
    EXPECT_FALSE(program_->ended());
}

namespace {

// The desktop of the whole test program: its data and configuration folders
// with a browser (http) and a PDF viewer as the defaults, each noting what
// it was given in the file that PELAM_TEST_BROWSED or PELAM_TEST_VIEWED
// names. The toolkit reads these folders (and the temporary folder) once
// per process, so they are set before the first test and kept to the end.
class TestDesktop {
public:
    TestDesktop() {
        fs::create_directories(dir_.file("share/applications"));
        fs::create_directories(dir_.file("tmp"));
        tool("browser", "echo \"$1\" >> \"$PELAM_TEST_BROWSED\"", "%u", "x-scheme-handler/http");
        tool("viewer", "echo \"$1\" > \"$PELAM_TEST_VIEWED\"", "%f", "application/pdf");
        writeWholeFile(dir_.file("share/applications/mimeapps.list"),
                       "[Default Applications]\nx-scheme-handler/http=pelam-test-browser.desktop\n"
                       "application/pdf=pelam-test-viewer.desktop\n");
        g_get_user_data_dir();
        g_get_user_config_dir();
        g_get_tmp_dir();
    }

private:
    void tool(const std::string& name, const std::string& command, const std::string& argument,
              const std::string& type) {
        writeWholeFile(dir_.file(name), "#!/bin/sh\n" + command + "\n");
        fs::permissions(dir_.file(name), fs::perms::owner_all);
        writeWholeFile(dir_.file("share/applications/pelam-test-" + name + ".desktop"),
                       "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + dir_.file(name) + " " +
                           argument + "\nMimeType=" + type + ";\n");
    }

    R_TestTempDir dir_;
    R_TestEnv data_{"XDG_DATA_HOME", dir_.file("share")};
    R_TestEnv config_{"XDG_CONFIG_HOME", dir_.file("share/applications")};
    R_TestEnv tmp_{"TMPDIR", dir_.file("tmp")};
};

}  // namespace

// The tests run on a display of their own: the executable starts itself
// again under the Xvfb wrapper.
int main(int argc, char** argv) {
    if (!restartOnXvfb(argc, argv, PELAM_WITH_XVFB)) return 1;
    // A dialog nobody answers would hold a test for ever.
    alarm(300);
    R_PlatformServices::install();
    ::testing::InitGoogleTest(&argc, argv);
    TestDesktop desktop;
    return RUN_ALL_TESTS();
}

namespace {

// Closes the first visible dialog (not a message box) by its cancel
// response once it shows, and keeps its title (UTF-8).
struct DialogCloser {
    std::string title;
    bool seen = false;
    int titleWidth = 0;
    int width = 0;

    static gboolean poll(gpointer data) {
        auto* closer = static_cast<DialogCloser*>(data);
        GList* windows = gtk_window_list_toplevels();
        GtkDialog* found = nullptr;
        for (GList* w = windows; w && !found; w = w->next)
            if (GTK_IS_DIALOG(w->data) && !GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                found = GTK_DIALOG(w->data);
        g_list_free(windows);
        if (!found) return G_SOURCE_CONTINUE;
        const char* caption = gtk_window_get_title(GTK_WINDOW(found));
        closer->title = caption ? caption : "";
        closer->seen = true;
        // The title's width in the bold text of a title bar.
        PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(found), closer->title.c_str());
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_get_pixel_size(layout, &closer->titleWidth, nullptr);
        g_object_unref(layout);
        closer->width = gtk_widget_get_allocated_width(GTK_WIDGET(found));
        gtk_dialog_response(found, GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }
};

}  // namespace

TEST_F(WindowTest, DatabaseAndSettingsDialogsOpenAndClose) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    struct Case {
        int id;
        const char* title;  // Windows-1250
    };
    const Case cases[] = {
        {Pelam_MainMenu::kChooseDatabase, pelam_strings::kChoiceTitle},
        {Pelam_MainMenu::kTwoDatabases, pelam_strings::kTwoTitle},
        {Pelam_MainMenu::kBackup, pelam_strings::kBackupTitle},
        {Pelam_MainMenu::kExport, pelam_strings::kExportTitle},
        {Pelam_MainMenu::kStyle, pelam_strings::kStyleTitle},
        {Pelam_MainMenu::kGraphs, pelam_strings::kGraphsTitle},
    };
    int children = app_->GetProbandDatabase().getN();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DialogCloser closer;
        guint source = g_timeout_add(20, DialogCloser::poll, &closer);
        program_->window()->OnMenuCommand(c.id);
        if (!closer.seen) g_source_remove(source);
        EXPECT_TRUE(closer.seen) << "the dialog did not show";
        EXPECT_EQ(closer.title, toUtf8(c.title));
        EXPECT_GT(closer.width, closer.titleWidth) << "the title bar cuts the title";
        // The request lock is free again: a page can be served (the server
        // may hold it a moment for a page the command showed).
        EXPECT_TRUE(runUntil([&] {
            if (!app_->GetRequestLock().try_lock()) return false;
            app_->GetRequestLock().unlock();
            return true;
        }, std::chrono::seconds(10)));
    }
    // Closing changed nothing.
    EXPECT_EQ(app_->GetProbandDatabase().getN(), children);
}

namespace {

// Acts on the dialogs of a command in turn: each step waits for a shown
// dialog of its title (UTF-8) and acts on it; an act that returns false is
// tried again at the next look. Acts must not block: a button that opens a
// dialog of its own is clicked later, from the main loop (clickLater).
class DialogScript {
public:
    struct Step {
        std::string title;
        std::function<bool(GtkWindow*)> act;
    };
    explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) { source_ = g_timeout_add(30, poll, this); }
    ~DialogScript() {
        if (source_) g_source_remove(source_);
    }
    bool finished() const { return next_ == steps_.size(); }

private:
    static gboolean poll(gpointer data) {
        auto* self = static_cast<DialogScript*>(data);
        if (self->finished()) {
            self->source_ = 0;
            return G_SOURCE_REMOVE;
        }
        const Step& step = self->steps_[self->next_];
        GList* windows = gtk_window_list_toplevels();
        GtkWindow* found = nullptr;
        for (GList* w = windows; w && !found; w = w->next) {
            const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
            if (GTK_IS_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)) && title && step.title == title)
                found = GTK_WINDOW(w->data);
        }
        g_list_free(windows);
        if (found && step.act(found)) ++self->next_;
        return G_SOURCE_CONTINUE;
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    guint source_ = 0;
};

// The first widget of the type under the window (depth first), or the
// index-th one.
GtkWidget* widgetOfType(GtkWindow* window, GType type, size_t index = 0) {
    std::vector<GtkWidget*> all;
    collect(GTK_WIDGET(window), all);
    for (GtkWidget* w : all)
        if (G_TYPE_CHECK_INSTANCE_TYPE(w, type) && index-- == 0) return w;
    return nullptr;
}

// The button of that label (UTF-8, the access key's underscore left out).
GtkWidget* buttonLabelled(GtkWindow* window, const std::string& label) {
    std::vector<GtkWidget*> all;
    collect(GTK_WIDGET(window), all);
    for (GtkWidget* w : all) {
        if (!GTK_IS_BUTTON(w) || !gtk_button_get_label(GTK_BUTTON(w))) continue;
        std::string text = gtk_button_get_label(GTK_BUTTON(w));
        text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
        if (text == label) return w;
    }
    return nullptr;
}

// Clicks the button from the main loop, so that a dialog it opens runs
// without holding the script.
void clickLater(GtkWidget* button) {
    g_idle_add([](gpointer b) -> gboolean {
        gtk_button_clicked(GTK_BUTTON(b));
        return G_SOURCE_REMOVE;
    }, button);
}

// Names the file in a file chooser, then (at a later look, once the chooser
// shows the folder) accepts it by its button.
bool chooseFile(GtkWindow* chooser, const std::string& folder, const std::string& name) {
    gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    const bool there = current && folder == current;
    g_free(current);
    if (!there) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
        return false;
    }
    gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT)));
    return true;
}

std::string entryText(GtkWindow* window, size_t index = 0) {
    GtkWidget* entry = widgetOfType(window, GTK_TYPE_ENTRY, index);
    return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "";
}

int rowsOf(GtkWidget* treeView) {
    return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(treeView)), nullptr);
}

// The step that reads the program's message box into said and closes it.
DialogScript::Step readBox(std::string& said) {
    return {"Velbrana 2005", [&said](GtkWindow* box) {
                said = messageText(GTK_MESSAGE_DIALOG(box));
                gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
                return true;
            }};
}

// Marks every entry of the dialog's (first) list by its button.
void markAll(GtkWindow* dialog) {
    gtk_button_clicked(GTK_BUTTON(buttonLabelled(dialog, toUtf8(pelam_strings::kSelectAll).substr(1))));
}

// The CSV export's first steps: every child marked, then the file named in
// the chooser; the test adds what follows.
std::vector<DialogScript::Step> exportToFile(const std::string& folder, const std::string& name) {
    return {
        {toUtf8(pelam_strings::kExportTitle),
         [](GtkWindow* d) {
             markAll(d);
             clickLater(buttonLabelled(d, "..."));
             return true;
         }},
        {toUtf8(pelam_strings::kExportChooseFile),
         [folder, name](GtkWindow* c) { return chooseFile(c, folder, name); }},
    };
}

// The whole CSV export into the file named (no extension: the default one
// is added): the file shows in the dialog, "OK", and what the box then says
// goes to said.
std::vector<DialogScript::Step> exportConfirmed(const std::string& folder, const std::string& name,
                                                std::string& said) {
    std::vector<DialogScript::Step> steps = exportToFile(folder, name);
    steps.push_back({toUtf8(pelam_strings::kExportTitle), [file = folder + "/" + name + ".csv"](GtkWindow* d) {
                         if (entryText(d, 1).empty()) return false;
                         EXPECT_EQ(entryText(d, 1), file);
                         clickLater(buttonLabelled(d, "OK"));
                         return true;
                     }});
    steps.push_back(readBox(said));
    return steps;
}

}  // namespace

TEST_F(WindowTest, BackupButtonWritesTheBackupIntoTheFolderTyped) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    const std::string folder = dir_.file("z\xC3\xA1loha");
    fs::create_directory(folder);
    std::string said;
    DialogScript script({
        {toUtf8(pelam_strings::kBackupTitle),
         [&](GtkWindow* d) {
             gtk_entry_set_text(GTK_ENTRY(widgetOfType(d, GTK_TYPE_ENTRY)), folder.c_str());
             GtkWidget* write = buttonLabelled(d, toUtf8(pelam_strings::kBackupWrite));
             EXPECT_NE(write, nullptr);
             if (write) clickLater(write);
             return true;
         }},
        readBox(said),
    });
    program_->window()->OnMenuCommand(Pelam_MainMenu::kBackup);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(said, toUtf8(pelam_strings::kBackupWritten) + toUtf8(pelam_strings::kBackupFileNote) + folder +
                        "/JOV2005.DAT");
    EXPECT_GT(fs::file_size(folder + "/JOV2005.DAT"), 0u);
}

TEST_F(WindowTest, CsvExportWritesTheChosenRecordsToTheChosenFile) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    const int children = app_->GetProbandDatabase().getN();
    ASSERT_GT(children, 0);
    std::string said;
    DialogScript script(exportConfirmed(dir_.path(), "d\xC4\x9Bti", said));
    program_->window()->OnMenuCommand(Pelam_MainMenu::kExport);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(said, toUtf8(pelam_strings::kExportWritten) + dir_.file("d\xC4\x9Bti.csv"));
    const std::string csv = readWholeFile(dir_.file("d\xC4\x9Bti.csv"));
    EXPECT_EQ(csv.rfind("PROBAND_INDEX,NAME,", 0), 0u) << csv;
    EXPECT_NE(csv.find(",\"Adam Testovac\","), std::string::npos) << csv;
}

// The export dialog waits without the request lock: a page that adds a child
// meanwhile shifts the list's positions. The export then says so and shows
// the list anew, and what is chosen from it is written.
TEST_F(WindowTest, CsvExportOfAListThatAPageChangedMeanwhileShowsTheListAnew) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    R_A_SimpleDB& db = app_->GetProbandDatabase();
    const int children = db.getN();
    auto pageAddsAChild = [&] {
        std::thread page([&] {
            std::lock_guard<std::mutex> lock(app_->GetRequestLock());
            int i = db.addRecord(1);
            db.setText(i, R_A_Database::kNameText, "Nov\xE1 Zdena");
            EXPECT_TRUE(db.save());
        });
        page.join();
    };
    std::string said, written;
    std::vector<DialogScript::Step> steps = exportToFile(dir_.path(), "deti");
    steps.insert(steps.end(), {
                                  {toUtf8(pelam_strings::kExportTitle),
                                   [&](GtkWindow* d) {
                                       if (entryText(d, 1).empty()) return false;
                                       pageAddsAChild();
                                       clickLater(buttonLabelled(d, "OK"));
                                       return true;
                                   }},
                                  readBox(said),
                                  {toUtf8(pelam_strings::kExportTitle),
                                   [&](GtkWindow* d) {
                                       if (rowsOf(widgetOfType(d, GTK_TYPE_TREE_VIEW)) != children + 1)
                                           return false;
                                       EXPECT_FALSE(fs::exists(dir_.file("deti.csv")))
                                           << "written from the old list";
                                       markAll(d);
                                       clickLater(buttonLabelled(d, "OK"));
                                       return true;
                                   }},
                                  readBox(written),
                              });
    DialogScript script(steps);
    program_->window()->OnMenuCommand(Pelam_MainMenu::kExport);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(said, toUtf8(pelam_strings::kDatabaseChangedMeanwhile));
    EXPECT_EQ(written, toUtf8(pelam_strings::kExportWritten) + dir_.file("deti.csv"));
    const std::string csv = readWholeFile(dir_.file("deti.csv"));
    EXPECT_NE(csv.find(",\"Nov\xE1 Zdena\","), std::string::npos) << csv;
}

TEST_F(WindowTest, TwoDatabasesCopiesTheMarkedRecordsIntoTheChosenSecondDatabase) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    const int children = app_->GetProbandDatabase().getN();
    ASSERT_GT(children, 0);
    int copied = -1;
    DialogScript script({
        {toUtf8(pelam_strings::kTwoTitle), [&](GtkWindow* d) { clickLater(buttonLabelled(d, "...")); return true; }},
        {toUtf8(pelam_strings::kSecondDialogTitle), [&](GtkWindow* c) { return chooseFile(c, dir_.path(), "druha.dat"); }},
        {toUtf8(pelam_strings::kTwoTitle),
         [&](GtkWindow* d) {
             if (entryText(d, 1).empty()) return false;  // the second database is open
             markAll(d);
             gtk_button_clicked(GTK_BUTTON(buttonLabelled(d, "+ -->")));
             copied = rowsOf(widgetOfType(d, GTK_TYPE_TREE_VIEW, 1));
             gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
             return true;
         }},
    });
    program_->window()->OnMenuCommand(Pelam_MainMenu::kTwoDatabases);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(copied, children);
    EXPECT_EQ(app_->GetProbandDatabase().getN(), children) << "copying keeps the records";
    EXPECT_TRUE(fs::exists(dir_.file("druha.dat")));
}

namespace {

// The folder a file chooser shows into opened; false while it shows none yet.
bool currentFolderOf(GtkWindow* chooser, std::string& opened) {
    gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    if (current) opened = current;
    g_free(current);
    return current != nullptr;
}

bool ticked(GtkWidget* toggle) { return toggle && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)); }

}  // namespace

// The choosers never open in the working directory: the first in the
// database's folder, the next where the user chose last (here a backup
// folder after a CSV export elsewhere).
TEST_F(WindowTest, FileChoosersOpenInTheDatabasesFolderThenWhereTheUserChoseLast) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    ASSERT_NE(fs::current_path().string(), dir_.file("docs"));
    const std::string elsewhere = dir_.file("jinde");
    fs::create_directory(elsewhere);
    std::string exportOpenedIn, backupOpenedIn, said;
    std::vector<DialogScript::Step> steps = exportConfirmed(elsewhere, "export", said);
    // The chooser is looked at before a file is named in it.
    steps[1].act = [&exportOpenedIn, name = steps[1].act](GtkWindow* c) {
        return (!exportOpenedIn.empty() || currentFolderOf(c, exportOpenedIn)) && name(c);
    };
    DialogScript exporting(steps);
    program_->window()->OnMenuCommand(Pelam_MainMenu::kExport);
    EXPECT_TRUE(exporting.finished());
    EXPECT_EQ(exportOpenedIn, dir_.file("docs"));
    EXPECT_EQ(said, toUtf8(pelam_strings::kExportWritten) + elsewhere + "/export.csv");

    DialogScript backup({
        {toUtf8(pelam_strings::kBackupTitle),
         [](GtkWindow* d) {
             clickLater(buttonLabelled(d, "..."));
             return true;
         }},
        {toUtf8(pelam_strings::kBackupChooseFolder),
         [&](GtkWindow* c) {
             if (!currentFolderOf(c, backupOpenedIn)) return false;
             gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_CANCEL);
             return true;
         }},
        {toUtf8(pelam_strings::kBackupTitle),
         [](GtkWindow* d) {
             gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
             return true;
         }},
    });
    program_->window()->OnMenuCommand(Pelam_MainMenu::kBackup);
    EXPECT_TRUE(backup.finished());
    EXPECT_EQ(backupOpenedIn, elsewhere);
}

// The graph settings tick the labels the graphs bear (SD, where nothing was
// chosen), and a new choice redraws the open page: the child's page stays,
// its graphs drawn anew.
TEST_F(WindowTest, GraphSettingsTickTheLabelsShownAndRedrawTheOpenPage) {
    start();
    ASSERT_TRUE(showsTitle("D\xC4\x9Bti")) << app_->GetLog().getText();
    const std::string child = evaluate(view_, "document.querySelector('a[href*=\"_page=child\"]').href");
    webkit_web_view_load_uri(view_, child.c_str());
    ASSERT_TRUE(showsTitle("D\xC3\xAD" "t\xC4\x9B Adam Testovac")) << child;
    const char* kPictures = "Array.from(document.images).map(function (i) { return i.src; }).join(' ')";
    const std::string before = evaluate(view_, kPictures);
    ASSERT_FALSE(before.empty());
    bool sdTicked = false, percentilesTicked = true;
    DialogScript script({
        {toUtf8(pelam_strings::kGraphsTitle),
         [&](GtkWindow* d) {
             sdTicked = ticked(buttonLabelled(d, toUtf8(pelam_strings::kGraphsSd)));
             GtkWidget* percentiles = buttonLabelled(d, toUtf8(pelam_strings::kGraphsPercentiles));
             percentilesTicked = ticked(percentiles);
             gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(percentiles), TRUE);
             clickLater(buttonLabelled(d, "OK"));
             return true;
         }},
    });
    program_->window()->OnMenuCommand(Pelam_MainMenu::kGraphs);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(sdTicked);
    EXPECT_FALSE(percentilesTicked);
    EXPECT_EQ(app_->GetSettings().getInt("graphs", -1), 0);
    EXPECT_TRUE(runUntil([&] { return !webkit_web_view_is_loading(view_) && evaluate(view_, kPictures) != before; }))
        << before;
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view_)), child);
}

TEST_F(WindowTest, HelpSaysWhereTheManualShouldBeWhenItIsMissing) {
    settings_ += "page-default=stay\r\n";
    start();
    ASSERT_TRUE(showsTitle("stay-page"));
    fs::remove(dir_.file("help.pdf"));
    std::string said;
    DialogScript script({readBox(said)});
    program_->window()->OnMenuCommand(Pelam_MainMenu::kHelp);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(said, toUtf8(pelam_strings::kManualMissing) + dir_.file("help.pdf"));
}
