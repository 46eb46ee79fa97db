// Helpers of the window's views (see pelam_gtkhelpers.h).
#include "pelam_gtkhelpers.h"

#include <memory>
#include <vector>

#include "pelam_guard.h"
#include "pelam_manual.h"
#include "r_utf8.h"

std::string toUtf8(std::string_view cp1250) { return cp1250ToUtf8(cp1250); }

// g_idle_add carries only a pointer, so the function is moved to the heap. The idle callback takes
// it back into a unique_ptr, which deletes it when the callback returns. G_SOURCE_REMOVE makes the
// source run just once.
void runOnGtkThread(std::function<void()> work) {
    g_idle_add(
        [](gpointer data) -> gboolean {
            std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
            pelam_guard::run(nullptr, "work handed to the window", *job);
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)));
}

// The '_' escape works on the Windows-1250 bytes before any '&' becomes '_', so the two cannot be
// confused. For example "&Soubor_x" gives "_Soubor__x", and "A&&B" gives "A&B".
std::string mnemonicLabel(std::string_view cp1250) {
    std::string label;
    for (size_t i = 0; i < cp1250.size(); ++i) {
        char c = cp1250[i];
        if (c == '_') {
            label += "__";
        } else if (c == '&' && i + 1 < cp1250.size() && cp1250[i + 1] == '&') {
            label += '&';
            ++i;
        } else if (c == '&') {
            label += '_';
        } else {
            label += c;
        }
    }
    return toUtf8(label);
}

// Without a parent the window is centred on the screen. With one it is also made transient for it,
// and centring on the parent relies on that link.
void centreWindow(GtkWindow* window, GtkWindow* parent) {
    if (!parent) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
        return;
    }
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
}

// The title is measured in bold with the window's own font. The size request is only ever raised,
// and its height is left to GTK (-1). For example, a title 200 pixels wide gives a width request
// of at least 320.
void fitTitle(GtkWindow* window) {
    const char* title = gtk_window_get_title(window);
    if (!title) return;
    // The title bar's text is bold; room is left for the bar's buttons.
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(window), title);
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_layout_set_attributes(layout, bold);
    pango_attr_list_unref(bold);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    constexpr int kTitleBarRoom = 120;
    gint requested = 0;
    gtk_widget_get_size_request(GTK_WIDGET(window), &requested, nullptr);
    if (requested < width + kTitleBarRoom) gtk_widget_set_size_request(GTK_WIDGET(window), width + kTitleBarRoom, -1);
}

GtkWidget* newModalDialog(GtkWindow* parent, const char* cp1250Title) {
    GtkWidget* dialog = gtk_dialog_new();
    // The title must be set before fitTitle runs, because fitTitle measures the window's current
    // title.
    gtk_window_set_title(GTK_WINDOW(dialog), toUtf8(cp1250Title).c_str());
    fitTitle(GTK_WINDOW(dialog));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    centreWindow(GTK_WINDOW(dialog), parent);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    gtk_box_set_spacing(GTK_BOX(area), 8);
    return dialog;
}

namespace {

// The launch context of the parent's display, or none; the caller unrefs it.
GAppLaunchContext* launchContextOf(GtkWindow* parent) {
    // An unrealized parent gives no display to take a context from, so the launch then runs
    // without one.
    if (!parent || !gtk_widget_get_realized(GTK_WIDGET(parent))) return nullptr;
    return G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(parent))));
}

using FailureReport = std::function<void(const std::string&)>;

// The end of an asynchronous launch: data, the report (freed here), gets the
// reason of a failure.
void finishLaunch(gpointer data, bool launched, GError* failure) {
    // Taking ownership first frees the report whether or not the launch worked. A failure that
    // comes without a GError gets a fixed reason.
    std::unique_ptr<FailureReport> report(static_cast<FailureReport*>(data));
    if (!launched) (*report)(failure ? failure->message : "not started");
    g_clear_error(&failure);
}

// The programs this desktop offers for PDF files, its default one first;
// the caller unrefs them.
std::vector<GAppInfo*> pdfPrograms() {
    constexpr const char* kPdf = "application/pdf";
    std::vector<GAppInfo*> offered;
    // The default program goes first. The loop then adds each offered program that is not equal to
    // it, with an extra reference, because g_list_free_full drops the list's own references.
    if (GAppInfo* chosen = g_app_info_get_default_for_type(kPdf, FALSE)) offered.push_back(chosen);
    GList* all = g_app_info_get_all_for_type(kPdf);
    for (GList* a = all; a; a = a->next) {
        GAppInfo* app = G_APP_INFO(a->data);
        if (offered.empty() || !g_app_info_equal(app, offered.front())) offered.push_back(G_APP_INFO(g_object_ref(app)));
    }
    g_list_free_full(all, g_object_unref);
    return offered;
}

// Starts app on the file at path, without waiting for it.
void launchOnFile(GAppInfo* app, const std::string& path, GtkWindow* parent, FailureReport onFailure) {
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    GList* uris = g_list_append(nullptr, uri);
    GAppLaunchContext* context = launchContextOf(parent);
    g_app_info_launch_uris_async(
        app, uris, context, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GError* failure = nullptr;
            bool launched = g_app_info_launch_uris_finish(G_APP_INFO(source), result, &failure);
            finishLaunch(data, launched, failure);
        },
        new FailureReport(std::move(onFailure)));
    if (context) g_object_unref(context);
    g_list_free(uris);
    g_free(uri);
    g_object_unref(file);
}

}  // namespace

void openInDefaultApplication(const std::string& addressOrPath, GtkWindow* parent,
                              std::function<void(const std::string&)> onFailure) {
    // Only a leading '/' marks a file path, which is turned into a file URI; anything else is
    // passed on as it stands. A name that cannot be converted is reported at once, unlike a failed
    // launch, which is reported later from the callback.
    std::string uri = addressOrPath;
    if (!uri.empty() && uri.front() == '/') {
        GError* failure = nullptr;
        gchar* fileUri = g_filename_to_uri(addressOrPath.c_str(), nullptr, &failure);
        if (!fileUri) {
            onFailure(failure ? failure->message : "not a file name");
            g_clear_error(&failure);
            return;
        }
        uri = fileUri;
        g_free(fileUri);
    }
    GAppLaunchContext* context = launchContextOf(parent);
    // The desktop may take its time (or a service may not answer): the
    // window goes on meanwhile.
    g_app_info_launch_default_for_uri_async(
        uri.c_str(), context, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            GError* failure = nullptr;
            bool launched = g_app_info_launch_default_for_uri_finish(result, &failure);
            finishLaunch(data, launched, failure);
        },
        new FailureReport(std::move(onFailure)));
    if (context) g_object_unref(context);
}

// Each program is described to Pelam_Manual::chooseViewer by its desktop id, or "" when it has
// none, and by its types joined with ';', for example "application/pdf;image/tiff;". viewers and
// offered are filled in the same order, so the returned index points into offered. A negative
// index starts nothing.
bool openPdfFile(const std::string& path, GtkWindow* parent, std::function<void(const std::string&)> onFailure) {
    std::vector<GAppInfo*> offered = pdfPrograms();
    std::vector<Pelam_Manual::Viewer> viewers;
    for (GAppInfo* app : offered) {
        std::string types;
        for (const char* const* t = g_app_info_get_supported_types(app); t && *t; ++t) types += std::string(*t) + ";";
        viewers.push_back({g_app_info_get_id(app) ? g_app_info_get_id(app) : "", types});
    }
    int chosen = Pelam_Manual::chooseViewer(viewers);
    if (chosen >= 0) launchOnFile(offered[static_cast<size_t>(chosen)], path, parent, std::move(onFailure));
    // Every reference taken in pdfPrograms is dropped here, the chosen program's too, after
    // launchOnFile has been called.
    for (GAppInfo* app : offered) g_object_unref(app);
    return chosen >= 0;
}
