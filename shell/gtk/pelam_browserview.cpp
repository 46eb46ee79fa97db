// The browser view of the main window (see pelam_browserview.h).
#include "pelam_browserview.h"

#include "pelam_gtkhelpers.h"
#include "pelam_guard.h"
#include "pelam_strings.h"

namespace {

// The script message that window.external.exitJ2002() sends.
constexpr const char* kExitMessage = "pelamExitJ2002";

// window.external for the program's pages: exitJ2002 and nothing else, so
// that any other name is an error in the page.
constexpr const char* kExternalScript = R"JS((function () {
  var exit = window.webkit.messageHandlers.pelamExitJ2002;
  var external = Object.freeze({ exitJ2002: function () { exit.postMessage(null); } });
  try {
    Object.defineProperty(window, 'external', { value: external, writable: false, configurable: false });
  } catch (e) {
    window.external = external;
  }
})();)JS";

// A script dialog answered by a box; the box's destruction closes it.
struct ScriptBox {
    // Holds a reference taken with webkit_script_dialog_ref, so the dialog outlives the
    // script-dialog handler; freeScriptBox gives it back.
    WebKitScriptDialog* dialog;
};

// Runs as the destroy notify of the box's object data, so whatever destroys the box (its response,
// or its parent going away) ends the page's alert or confirm here. Close comes before unref
// because the unref may free the dialog.
void freeScriptBox(gpointer data) {
    auto* box = static_cast<ScriptBox*>(data);
    webkit_script_dialog_close(box->dialog);
    webkit_script_dialog_unref(box->dialog);
    delete box;
}

// For a confirm, only OK counts as yes. Cancel, Escape or the window's close button all set it to
// false.
void onScriptBoxResponse(GtkDialog* box, int response, gpointer data) {
    auto* pending = static_cast<ScriptBox*>(data);
    if (webkit_script_dialog_get_dialog_type(pending->dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(pending->dialog, response == GTK_RESPONSE_OK);
    // Destroying the box runs freeScriptBox through the object data, which frees pending, so
    // pending must not be touched after this line.
    gtk_widget_destroy(GTK_WIDGET(box));
}

// Drops the reference that print() took with webkit_print_operation_new; print() drops it itself
// only when the dialog is cancelled.
void onPrintFinished(WebKitPrintOperation* operation, gpointer) { g_object_unref(operation); }

// data is the view's log_, passed by print(), so the log must outlive any print still running.
void onPrintFailed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<Pelam_Log*>(data)->print(Pelam_Log::kInformation, "Can not print the page (%s).",
                                         error ? error->message : "?");
}

}  // namespace

// The cache model is set on the default context, so it applies to every view that shares that
// context, not only this one.
Pelam_BrowserView::Pelam_BrowserView(GtkWindow* parent, Pelam_Log& log, bool ownContextMenu)
    : parent_(parent), log_(log), ownContextMenu_(ownContextMenu) {
    // No page is ever read from a cache, in memory or on disk.
    webkit_web_context_set_cache_model(webkit_web_context_get_default(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    // The view takes its own reference to these settings; the local one is dropped at the unref
    // below.
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_auto_load_images(settings, TRUE);
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Used only for pages that declare no character set of their own.
    webkit_settings_set_default_charset(settings, "windows-1250");

    content_ = webkit_user_content_manager_new();
    // The detailed signal name must match kExitMessage, or registering the handler would connect
    // nothing that calls onExitMessage.
    g_signal_connect(content_, "script-message-received::pelamExitJ2002", G_CALLBACK(onExitMessage), this);
    webkit_user_content_manager_register_script_message_handler(content_, kExitMessage);

    // Ephemeral: the session cookie and everything else stay in memory.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "user-content-manager",
                                         content_, "is-ephemeral", TRUE, nullptr));
    // Sinks the floating reference, so view_ survives being removed from the window; the
    // destructor pairs this with gtk_widget_destroy and g_object_unref.
    g_object_ref_sink(view_);
    g_object_unref(settings);
    // Every handler gets this as its data, which lets the destructor drop them all with
    // g_signal_handlers_disconnect_by_data.
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
}

// The pending idle exit is removed first, and the handlers are disconnected before the widget is
// destroyed, so no callback can reach a half-destroyed object.
Pelam_BrowserView::~Pelam_BrowserView() {
    if (exitSource_) g_source_remove(exitSource_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_, kExitMessage);
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
    g_object_unref(content_);
}

void Pelam_BrowserView::setOwnSite(int port) {
    ownSite_ = "http://127.0.0.1:" + std::to_string(port) + "/";
    ownSiteByName_ = "http://localhost:" + std::to_string(port) + "/";
    // The view's patterns cannot name a port; other ports never load in it.
    const char* allowed[] = {"http://127.0.0.1/*", "http://localhost/*", nullptr};
    // Injected at document start into the top frame only, so window.external exists before any
    // script of the page runs.
    WebKitUserScript* script =
        webkit_user_script_new(kExternalScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_remove_all_scripts(content_);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
}

bool Pelam_BrowserView::isOwnSite(const std::string& address) const {
    if (ownSite_.empty()) return false;
    for (const std::string* site : {&ownSite_, &ownSiteByName_}) {
        if (address.compare(0, site->size(), *site) == 0) return true;
        // The site's root without its slash.
        if (address.size() + 1 == site->size() && site->compare(0, address.size(), address) == 0) return true;
    }
    return false;
}

// Drops any navigation still waiting from an earlier admit, so only navigations asked for after
// this call are kept.
void Pelam_BrowserView::admit(const std::string& address) {
    admitting_ = true;
    admitted_ = false;
    waiting_.clear();
    webkit_web_view_load_uri(view_, address.c_str());
}

// While admitting, each call overwrites waiting_, so only the last address asked for is loaded
// once the first answer arrives.
void Pelam_BrowserView::navigate(const std::string& address) {
    if (admitting_) {
        waiting_ = address;
        return;
    }
    webkit_web_view_load_uri(view_, address.c_str());
}

std::string Pelam_BrowserView::address() const {
    const gchar* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
}

// Ignored while admitting, since the first page is still loading.
void Pelam_BrowserView::reload() {
    if (!admitting_) webkit_web_view_reload(view_);
}

// Called on commit, finish and failure. Only the first call after admit acts, because admitting_
// is cleared here. The swap empties waiting_ before the load, so a call made during that load
// finds nothing queued.
void Pelam_BrowserView::admitted() {
    if (!admitting_) return;
    admitting_ = false;
    admitted_ = true;
    if (waiting_.empty()) return;
    std::string next;
    next.swap(waiting_);
    webkit_web_view_load_uri(view_, next.c_str());
}

// The operation owns itself after this. onPrintFinished drops it once printing ends, and this
// method drops it only when the dialog is cancelled.
void Pelam_BrowserView::print() {
    WebKitPrintOperation* operation = webkit_print_operation_new(view_);
    g_signal_connect(operation, "failed", G_CALLBACK(onPrintFailed), &log_);
    g_signal_connect(operation, "finished", G_CALLBACK(onPrintFinished), nullptr);
    if (webkit_print_operation_run_dialog(operation, parent_) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
        g_object_unref(operation);
}

// address is copied into the callback. The log is captured by pointer, so it must outlive the
// error report.
void Pelam_BrowserView::openOutside(const std::string& address) {
    Pelam_Log* log = &log_;
    openInDefaultApplication(address, parent_, [log, address](const std::string& error) {
        log->print(Pelam_Log::kWarning, "Can not open %s in the default browser (%s).", address.c_str(),
                   error.c_str());
    });
}

// If decidePolicy throws, handled keeps its TRUE because the assignment is never reached, and the
// decision is ignored. The navigation is then dropped, not left to WebKit.
gboolean Pelam_BrowserView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<Pelam_BrowserView*>(data);
    gboolean handled = TRUE;
    // A decision that fails with an exception lets nothing through.
    if (!pelam_guard::run(&self->log_, "a navigation", [&] { handled = self->decidePolicy(decision, type); }))
        webkit_policy_decision_ignore(decision);
    return handled;
}

// Response decisions return FALSE, which leaves them to WebKit's default. So does a navigation to
// an own page or about:blank. A new-window request for an own page is ignored and loaded in this
// view through navigate, so it waits while admitting. Everything else is ignored, and a script's
// redirect elsewhere goes nowhere.
gboolean Pelam_BrowserView::decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    Pelam_BrowserView* self = this;
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string address = uri ? uri : "";
    if (self->isOwnSite(address) || address == "about:blank") {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        // A page of the program meant for a new window shows in the view.
        webkit_policy_decision_ignore(decision);
        self->navigate(address);
        return TRUE;
    }
    // Anything else opens outside, and only when the user asked for it.
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_is_user_gesture(action)) self->openOutside(address);
    return TRUE;
}

// Prompts and before-unload dialogs return FALSE, which leaves them to WebKit. The box is shown,
// not run, so the main loop goes on; returning TRUE makes WebKit wait until the dialog is closed
// in freeScriptBox.
gboolean Pelam_BrowserView::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<Pelam_BrowserView*>(data);
    WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && !confirm) return FALSE;
    GtkWidget* box = gtk_message_dialog_new(self->parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_WARNING,
                                            confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                            webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), pelam_strings::kProgramTitle);
    centreWindow(GTK_WINDOW(box), self->parent_);
    // Answered when the box closes; the page waits until then.
    auto* pending = new ScriptBox{webkit_script_dialog_ref(dialog)};
    g_object_set_data_full(G_OBJECT(box), "pelam-script-dialog", pending, freeScriptBox);
    g_signal_connect(box, "response", G_CALLBACK(onScriptBoxResponse), pending);
    gtk_widget_show(box);
    return TRUE;
}

// TRUE suppresses the menu; FALSE lets WebKit show its own.
gboolean Pelam_BrowserView::onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                          gpointer data) {
    return static_cast<Pelam_BrowserView*>(data)->ownContextMenu_ ? FALSE : TRUE;
}

// Commit and finish both call admitted; for the same load, the second call finds admitting_
// already cleared and does nothing.
void Pelam_BrowserView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // The first address has been answered, its cookie set, once its page commits.
    auto* self = static_cast<Pelam_BrowserView*>(data);
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED)
        pelam_guard::run(&self->log_, "a page load", [self] { self->admitted(); });
}

// A failure also ends admitting, so a first address that fails does not hold back the queued
// navigation forever. Returning FALSE lets WebKit show its error page.
gboolean Pelam_BrowserView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<Pelam_BrowserView*>(data);
    pelam_guard::run(&self->log_, "a failed page load", [&] {
        // A navigation replaced by the next one is no failure.
        if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
            !g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            self->log_.print(Pelam_Log::kWarning, "Can not show the page %s (%s).", uri ? uri : "",
                             error ? error->message : "?");
        self->admitted();
    });
    return FALSE;
}

// Messages that arrive before the idle callback runs are folded into one exit.
void Pelam_BrowserView::onExitMessage(WebKitUserContentManager*, gpointer, gpointer data) {
    auto* self = static_cast<Pelam_BrowserView*>(data);
    if (self->exitSource_) return;
    // The view must not be torn down inside its own call.
    self->exitSource_ = g_idle_add(
        [](gpointer view) -> gboolean {
            auto* idleSelf = static_cast<Pelam_BrowserView*>(view);
            // Cleared before onExit_ runs, so a destructor triggered by onExit_ does not remove
            // the source that is dispatching right now.
            idleSelf->exitSource_ = 0;
            if (idleSelf->onExit_) pelam_guard::run(&idleSelf->log_, "the end of the program", idleSelf->onExit_);
            return G_SOURCE_REMOVE;
        },
        self);
}

// The view reloads whatever page it stood on.
void Pelam_BrowserView::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                               gpointer data) {
    auto* self = static_cast<Pelam_BrowserView*>(data);
    self->log_.print(Pelam_Log::kError, "The page view ended (%s); the page is loaded again.",
                     reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory");
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
}
