// The updater's window (see pelam_updatedialog.h).
#include "pelam_updatedialog.h"

#include <utility>

#include "pelam_updaterstrings.h"
#include "r_guard.h"
#include "r_utf8.h"

namespace {

namespace text = pelam_update_strings;

// Runs work from a GTK callback or the worker thread; false, reported on
// standard error, when it threw.
template <class Work>
bool guarded(const char* where, Work&& work) noexcept {
    // Failures are reported to standard error under "update" and where; the result is
    // r_guard::run's.
    return r_guard::run(std::forward<Work>(work),
                        [where](const char* what) { r_guard::toStandardError("update", where, what); });
}

// Indices of the list store's columns, in the order given to gtk_list_store_new; kColumns is their
// count. kIconNumber keeps the raw code for lineIcon, and kIconName holds the themed name that is
// shown.
enum Column { kIconName, kIconNumber, kText, kColumns };

// Any code that is not one of the three listed shows the information icon.
const char* iconName(int icon) {
    switch (icon) {
        case Pelam_Updater::kIconCopied: return "document-save";
        case Pelam_Updater::kIconSuccess: return "emblem-default";
        case Pelam_Updater::kIconError: return "dialog-error";
        default: return "dialog-information";
    }
}

// Runs work on the GTK thread while the dialog still exists.
template <typename Target>
void postToGui(const std::shared_ptr<Target>& target, std::function<void(Pelam_UpdateDialog&)> work) {
    // Job owns a share of the Target, so the Target outlives the dialog; a job that runs after the
    // destructor cleared target->dialog does nothing.
    struct Job {
        std::shared_ptr<Target> target;
        std::function<void(Pelam_UpdateDialog&)> work;
    };
    // The callback runs on the main loop's thread. It takes ownership of the heap Job so it is
    // freed after one run, and G_SOURCE_REMOVE keeps it from running again.
    g_idle_add(
        [](gpointer data) -> gboolean {
            std::unique_ptr<Job> job(static_cast<Job*>(data));
            if (job->target->dialog)
                guarded("the update window", [&] { job->work(*job->target->dialog); });
            return G_SOURCE_REMOVE;
        },
        new Job{target, std::move(work)});
}

// Labels are given in CP1250 and converted to UTF-8 for GTK.
GtkWidget* button(const char* cp1250, GCallback onClicked, gpointer data) {
    GtkWidget* b = gtk_button_new_with_label(cp1250ToUtf8(cp1250).c_str());
    g_signal_connect(b, "clicked", onClicked, data);
    return b;
}

}  // namespace

// Hands the worker's lines and progress to the GTK thread; progress only
// when it moved by a thousandth, so the main loop is not flooded.
class Pelam_UpdateDialog::Sink : public Pelam_Updater::Sink {
public:
    explicit Sink(std::shared_ptr<Target> target) : target_(std::move(target)) {}
    // The text is copied into the job because the worker's string may be gone before the GTK
    // thread runs it.
    void line(int icon, const std::string& t) override {
        postToGui(target_, [icon, t](Pelam_UpdateDialog& d) { d.addLine(icon, t); });
    }
    void progress(long long received, long long total) override {
        // With a known total, step counts thousandths of it: 5000 of 1000000 bytes gives 5.
        // Without a total, it counts 64 KiB blocks: 200000 bytes gives 3.
        long long step = total > 0 ? received * 1000 / total : received / 65536;
        // lastStep_ starts at -1, so the first call always posts.
        if (step == lastStep_) return;
        lastStep_ = step;
        postToGui(target_, [received, total](Pelam_UpdateDialog& d) { d.showProgress(received, total); });
    }

private:
    std::shared_ptr<Target> target_;
    long long lastStep_ = -1;
};

// target_ points back at this dialog until the destructor clears it; the Sink and the queued jobs
// share it.
Pelam_UpdateDialog::Pelam_UpdateDialog(Pelam_Updater::Setup setup)
    : setup_(std::move(setup)), target_(std::make_shared<Target>(Target{this})) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // The dialog holds its own reference to the window, released in the destructor after the
    // window is destroyed.
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, cp1250ToUtf8(text::kTitle).c_str());
    gtk_window_set_default_size(window_, 560, 420);
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    // Returning TRUE stops GTK from destroying the window; closing goes through end(), which only
    // hides it.
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                         guarded("closing the update window",
                                          [d] { static_cast<Pelam_UpdateDialog*>(d)->end(); });
                         return TRUE;
                     }),
                     this);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    gtk_container_add(GTK_CONTAINER(window_), box);

    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* url = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(url), cp1250ToUtf8(setup_.url).c_str());
    gtk_editable_set_editable(GTK_EDITABLE(url), FALSE);
    gtk_box_pack_start(GTK_BOX(top), url, TRUE, TRUE, 0);
    start_ = button(text::kButtonStart, G_CALLBACK(+[](GtkButton*, gpointer d) {
                        guarded("starting the update",
                                         [d] { static_cast<Pelam_UpdateDialog*>(d)->start(); });
                    }),
                    this);
    gtk_box_pack_start(GTK_BOX(top), start_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), top, FALSE, FALSE, 0);

    lines_ = gtk_list_store_new(kColumns, G_TYPE_STRING, G_TYPE_INT, G_TYPE_STRING);
    view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(lines_));
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view_), FALSE);
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
    gtk_tree_view_column_pack_start(column, icon, FALSE);
    // Only the icon name and the text are displayed; kIconNumber is stored for lineIcon alone.
    gtk_tree_view_column_add_attribute(column, icon, "icon-name", kIconName);
    GtkCellRenderer* label = gtk_cell_renderer_text_new();
    gtk_tree_view_column_pack_start(column, label, TRUE);
    gtk_tree_view_column_add_attribute(column, label, "text", kText);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view_), column);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), view_);
    gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);

    progress_ = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(box), progress_, FALSE, FALSE, 0);

    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 8);
    // The unary + turns the captureless lambda into a plain function pointer for G_CALLBACK; OK
    // and Abort both end the dialog.
    auto endIt = +[](GtkButton*, gpointer d) {
        guarded("closing the update window", [d] { static_cast<Pelam_UpdateDialog*>(d)->end(); });
    };
    ok_ = button(text::kButtonOk, G_CALLBACK(endIt), this);
    abort_ = button(text::kButtonAbort, G_CALLBACK(endIt), this);
    // OK stays disabled until onFinished enables it.
    gtk_widget_set_sensitive(ok_, FALSE);
    gtk_container_add(GTK_CONTAINER(buttons), ok_);
    gtk_container_add(GTK_CONTAINER(buttons), abort_);
    gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
    // Shows only the contents; the window itself appears through show().
    gtk_widget_show_all(box);
}

// Order matters: cancel_ asks a running worker to stop, join waits for it, and clearing
// target->dialog makes jobs still queued skip; only then are the handlers cut off and the window
// and store released.
Pelam_UpdateDialog::~Pelam_UpdateDialog() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    target_->dialog = nullptr;
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
    g_object_unref(lines_);
}

void Pelam_UpdateDialog::show() {
    gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_present(window_);
}

void Pelam_UpdateDialog::start() {
    // Ignored while running, after the update finished, or after the dialog ended, so repeated
    // clicks start one update at most.
    if (running_ || finished_ || ended_) return;
    running_ = true;
    gtk_widget_set_sensitive(start_, FALSE);
    auto sink = std::make_shared<Sink>(target_);
    // An exception ends the update as a failure, not the program; a thread
    // that cannot be started leaves the update not begun.
    bool started = guarded("starting the update", [&] {
        // The worker uses this; that depends on the destructor joining the thread before the
        // dialog goes.
        worker_ = std::thread([this, sink, target = target_] {
            bool ok = false;
            // If the updater throws, an error line is posted and ok stays false.
            if (!guarded("the update", [&] { ok = Pelam_Updater::run(setup_, *sink, cancel_); }))
                guarded("the update", [&] { sink->line(Pelam_Updater::kIconError, text::kFailed); });
            // onFinished is posted in every case, whether the update succeeded, failed or threw.
            guarded("the update", [&] {
                postToGui(target, [ok](Pelam_UpdateDialog& d) { d.onFinished(ok); });
            });
        });
    });
    // The thread could not be created: the update counts as not begun and Start is enabled again.
    if (!started) {
        running_ = false;
        addLine(Pelam_Updater::kIconError, text::kFailed);
        gtk_widget_set_sensitive(start_, TRUE);
    }
}

// ended_ makes repeat calls do nothing; cancel_ asks a running worker to stop, and onEnded_ in
// main quits the main loop.
void Pelam_UpdateDialog::end() {
    if (ended_) return;
    // "OK" ends only after the update; "Přerušit" at any time before its end.
    ended_ = true;
    cancel_ = true;
    gtk_widget_hide(GTK_WIDGET(window_));
    if (onEnded_) onEnded_();
}

void Pelam_UpdateDialog::addLine(int icon, const std::string& cp1250) {
    // Lines beyond kMaxLines are dropped without notice.
    if (lineCount() >= kMaxLines) return;
    GtkTreeIter row;
    gtk_list_store_append(lines_, &row);
    gtk_list_store_set(lines_, &row, kIconName, iconName(icon), kIconNumber, icon, kText,
                       cp1250ToUtf8(cp1250).c_str(), -1);
    // Scrolls so the row just appended is visible.
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(lines_), &row);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view_), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

void Pelam_UpdateDialog::showProgress(long long received, long long total) {
    // A known total sets the fraction, for example 250 of 1000 gives 0.25; without one the bar
    // only pulses.
    if (total > 0) {
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_),
                                      static_cast<double>(received) / static_cast<double>(total));
    } else {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(progress_));
    }
}

// Runs on the GTK thread through postToGui; the worker posts this as its last step, so the join
// waits only for the thread to exit.
void Pelam_UpdateDialog::onFinished(bool ok) {
    running_ = false;
    finished_ = true;
    succeeded_ = ok;
    if (worker_.joinable()) worker_.join();
    // After the end, OK is the only way out and Abort is disabled.
    gtk_widget_set_sensitive(ok_, TRUE);
    gtk_widget_set_sensitive(abort_, FALSE);
}

int Pelam_UpdateDialog::lineCount() const {
    return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(lines_), nullptr);
}

int Pelam_UpdateDialog::lineIcon(int i) const {
    GtkTreeIter row;
    // An index out of range gives icon 0.
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(lines_), &row, nullptr, i)) return 0;
    int icon = 0;
    gtk_tree_model_get(GTK_TREE_MODEL(lines_), &row, kIconNumber, &icon, -1);
    return icon;
}

// Returns the stored UTF-8 text, not CP1250; the copy GTK hands out is freed here, and an index
// out of range gives "".
std::string Pelam_UpdateDialog::lineText(int i) const {
    GtkTreeIter row;
    if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(lines_), &row, nullptr, i)) return "";
    gchar* t = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(lines_), &row, kText, &t, -1);
    std::string result = t ? t : "";
    g_free(t);
    return result;
}
