// The dialogs of the database and settings commands (see
// pelam_databasedialogs.h).
#include "pelam_databasedialogs.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pelam_clone.h"
#include "pelam_csvexport.h"
#include "pelam_databasechoice.h"
#include "pelam_databasestrings.h"
#include "pelam_dialoghelpers.h"
#include "pelam_graphoverride.h"
#include "pelam_gtkhelpers.h"
#include "pelam_guard.h"
#include "pelam_strings.h"
#include "pelam_stylechoice.h"
#include "r_platformpaths.h"

namespace {

// Dialog ids of the buttons that have no stock response.
constexpr int kBackupButton = 1068;
// Custom response ids are positive, so they cannot clash with GTK's negative stock responses;
// RunBackupDialog switches on them.
constexpr int kRestoreButton = 1069;

GtkWidget* newDialog(GtkWindow* parent, const char* title) { return newModalDialog(parent, title); }

GtkBox* contentOf(GtkWidget* dialog) { return GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))); }

// The run loops below compare against GTK_RESPONSE_OK, so Cancel, Escape and closing the window
// all count as "not OK". OK is the default response.
void addOkCancel(GtkWidget* dialog) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), pelam_strings::kButtonOk, GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(pelam_strings::kButtonCancel).c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

// The label is given in windows-1250 and passed through mnemonicLabel, so the button gets a
// keyboard mnemonic.
GtkWidget* button(const char* cp1250Label) { return gtk_button_new_with_mnemonic(mnemonicLabel(cp1250Label).c_str()); }

// File names are bytes of the file system; GTK shows and gives UTF-8.
std::string displayPath(const std::string& path) {
    // When the name cannot be converted, the raw path is shown unchanged.
    gchar* shown = g_filename_display_name(path.c_str());
    std::string text = shown ? shown : path;
    g_free(shown);
    return text;
}

// The inverse of displayPath, for text read back from an entry. When the conversion fails, the
// UTF-8 text is used as the path as it is.
std::string pathOf(const char* utf8) {
    gchar* name = g_filename_from_utf8(utf8, -1, nullptr, nullptr, nullptr);
    std::string path = name ? name : utf8;
    g_free(name);
    return path;
}

// A file or folder from the native chooser; empty when none was chosen. It
// opens where folders says for shown (the path of the dialog's field, or
// empty), and what is chosen is remembered there.
std::string choosePath(GtkWindow* parent, GtkFileChooserAction action, const char* title, const char* filterName,
                       const char* pattern, bool confirmOverwrite, Pelam_ChooserFolder& folders,
                       const std::string& shown) {
    // The native chooser runs in its own nested loop until it is answered. It is limited to local
    // files, and its filter is added only when filterName is given.
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(toUtf8(title).c_str(), parent, action, nullptr, nullptr);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_local_only(files, TRUE);
    gtk_file_chooser_set_current_folder(files, folders.startFolder(shown).c_str());
    gtk_file_chooser_set_do_overwrite_confirmation(files, confirmOverwrite);
    if (filterName) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, toUtf8(filterName).c_str());
        gtk_file_filter_add_pattern(filter, pattern);
        gtk_file_chooser_add_filter(files, filter);
    }
    std::string path;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        gchar* name = gtk_file_chooser_get_filename(files);
        if (name) path = name;
        g_free(name);
    }
    g_object_unref(chooser);
    // Called with an empty path too, when the chooser was cancelled; Pelam_ChooserFolder decides
    // what to keep.
    folders.chosen(path);
    return path;
}

// A list of a database's records (several selectable); each row keeps the
// record's index.
struct RecordList {
    GtkListStore* store = nullptr;
    GtkWidget* view = nullptr;
    GtkWidget* scroller = nullptr;

    RecordList() {
        // Column 0 holds the shown text and column 1 the record's index in the database. The tree
        // view keeps its own reference to the store, so the unref that follows leaves the view as
        // the store's only owner.
        store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT);
        view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        g_object_unref(store);
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                    gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text",
                                                                             0, nullptr));
        gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_MULTIPLE);
        scroller = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
        gtk_widget_set_size_request(scroller, 280, 300);
        gtk_container_add(GTK_CONTAINER(scroller), view);
    }

    // A null database leaves the list empty. Rows are indices 0 to getN()-1 in order, so a
    // database with 3 records yields rows 0, 1 and 2.
    void fill(const R_A_Database* database) {
        gtk_list_store_clear(store);
        for (int i = 0; database && i < database->getN(); ++i) {
            GtkTreeIter row;
            gtk_list_store_append(store, &row);
            gtk_list_store_set(store, &row, 0, toUtf8(Pelam_TwoDatabases::listEntry(*database, i)).c_str(), 1,
                               i, -1);
        }
    }

    // Returns the database indices from column 1, in the order of the selected rows. A path that
    // no longer has a row is skipped, and the path list is freed here.
    std::vector<int> selected() const {
        std::vector<int> indices;
        GtkTreeModel* model = nullptr;
        GList* rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model);
        for (GList* r = rows; r; r = r->next) {
            GtkTreeIter row;
            int index = -1;
            if (gtk_tree_model_get_iter(model, &row, static_cast<GtkTreePath*>(r->data))) {
                gtk_tree_model_get(model, &row, 1, &index, -1);
                indices.push_back(index);
            }
        }
        g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
        return indices;
    }

    void selectAll(bool all) {
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
        if (all)
            gtk_tree_selection_select_all(selection);
        else
            gtk_tree_selection_unselect_all(selection);
    }
};

// Connects a button's click to a function object that lives as long as the
// dialog (the caller keeps it).
template <typename F>
void onClick(GtkWidget* widget, F* action) {
    // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK. An
    // exception from the action is caught by pelam_guard with no log. The action is held by
    // pointer only; each Run function keeps it as a local and destroys the dialog before it
    // returns.
    g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                         pelam_guard::run(nullptr, "a dialog button", *static_cast<F*>(data));
                     }),
                     action);
}

// The two buttons that select and deselect every entry of a list.
GtkWidget* selectionButtons(RecordList& list, const char* all, const char* none) {
    // The list is held by pointer, so the RecordList must outlive both buttons, as the locals of
    // each Run function do.
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* a = button(all);
    GtkWidget* n = button(none);
    g_signal_connect(a, "clicked", G_CALLBACK(+[](GtkButton*, gpointer l) { static_cast<RecordList*>(l)->selectAll(true); }), &list);
    g_signal_connect(n, "clicked", G_CALLBACK(+[](GtkButton*, gpointer l) { static_cast<RecordList*>(l)->selectAll(false); }), &list);
    gtk_box_pack_start(GTK_BOX(row), a, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row), n, TRUE, TRUE, 0);
    return row;
}

GtkWidget* readOnlyEntry(const std::string& utf8) {
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), utf8.c_str());
    gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 40);
    return entry;
}

// Runs the dialog with the request lock let go: pages load while the user decides.
int runReleased(GtkWidget* dialog, Pelam_CommandLock& lock) {
    // The lock is let go only for as long as released is in scope, which is the length of
    // gtk_dialog_run. The caller then acts on the response under the lock again.
    Pelam_CommandLock::Released released(lock);
    return gtk_dialog_run(GTK_DIALOG(dialog));
}

}  // namespace

// ---- Backup and restore (125) ----

bool RunBackupDialog(GtkWindow* parent, Pelam_Backup& backup, Pelam_ChooserFolder& folders, Pelam_CommandLock& lock) {
    // Returns true only for a restore. The field is converted back with pathOf; left empty, it
    // stands for the documents folder, as the placeholder shows.
    GtkWidget* dialog = newDialog(parent, pelam_strings::kBackupTitle);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new(toUtf8(pelam_strings::kBackupOther).c_str()), FALSE, FALSE, 0);
    GtkWidget* folder = gtk_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(folder), 40);
    gtk_entry_set_text(GTK_ENTRY(folder), displayPath(backup.folder()).c_str());
    // An empty field means the documents folder: it is shown there.
    gtk_entry_set_placeholder_text(GTK_ENTRY(folder), displayPath(getDocumentsDir()).c_str());
    gtk_box_pack_start(GTK_BOX(row), folder, TRUE, TRUE, 0);
    GtkWidget* browse = gtk_button_new_with_label("...");
    gtk_box_pack_start(GTK_BOX(row), browse, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), row, FALSE, FALSE, 0);
    // The folder chooser starts from the folder typed in the field, not from the stored one.
    auto chooseFolder = [&] {
        std::string chosen = choosePath(GTK_WINDOW(dialog), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                        pelam_strings::kBackupChooseFolder, nullptr, nullptr, false, folders,
                                        pathOf(gtk_entry_get_text(GTK_ENTRY(folder))));
        if (!chosen.empty()) gtk_entry_set_text(GTK_ENTRY(folder), displayPath(chosen).c_str());
    };
    onClick(browse, &chooseFolder);

    GtkWidget* write = gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(pelam_strings::kBackupWrite).c_str(), kBackupButton);
    GtkWidget* restore =
        gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(pelam_strings::kBackupRestore).c_str(), kRestoreButton);
    addOkCancel(dialog);
    // A button that is not sensitive can never produce its response id, so the switch below only
    // sees allowed actions.
    gtk_widget_set_sensitive(write, backup.canBackup());
    gtk_widget_set_sensitive(restore, backup.canRestore());
    gtk_widget_show_all(dialog);
    int response = runReleased(dialog, lock);
    // Read before the dialog is destroyed, since the entry goes with it.
    std::string chosen = pathOf(gtk_entry_get_text(GTK_ENTRY(folder)));
    gtk_widget_destroy(dialog);
    switch (response) {
        case kBackupButton: backup.backup(chosen); return false;
        case kRestoreButton: backup.restore(chosen); return true;
        // Any response other than write or restore ends here, OK, Cancel and closing the window
        // alike, so the field's folder is stored in every such case.
        default: backup.storeFolder(chosen); return false;
    }
}

// ---- Database file choice (103) ----

void RunDatabaseChoiceDialog(GtkWindow* parent, const std::string& currentPath, R_A_Registry& settings,
                             R_A_UiHost& host, Pelam_ChooserFolder& folders, Pelam_CommandLock& lock) {
    // The field is read-only; only the chooser changes chosen. OK with nothing chosen closes the
    // dialog. OK with a file closes it only when Pelam_DatabaseChoice::accept returns true;
    // otherwise the dialog runs again.
    GtkWidget* dialog = newDialog(parent, pelam_strings::kChoiceTitle);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* field = readOnlyEntry(displayPath(currentPath));
    gtk_box_pack_start(GTK_BOX(row), field, TRUE, TRUE, 0);
    GtkWidget* browse = gtk_button_new_with_label("...");
    gtk_box_pack_start(GTK_BOX(row), browse, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), row, FALSE, FALSE, 0);
    std::string chosen;
    auto chooseFile = [&] {
        // The file need not exist: the chooser may name a new one.
        std::string path = choosePath(GTK_WINDOW(dialog), GTK_FILE_CHOOSER_ACTION_SAVE,
                                      pelam_strings::kChoiceDialogTitle, pelam_strings::kChoiceFileType, "*", false,
                                      folders, chosen.empty() ? currentPath : chosen);
        if (path.empty()) return;
        chosen = path;
        gtk_entry_set_text(GTK_ENTRY(field), displayPath(path).c_str());
    };
    onClick(browse, &chooseFile);
    addOkCancel(dialog);
    gtk_widget_show_all(dialog);
    while (runReleased(dialog, lock) == GTK_RESPONSE_OK) {
        if (chosen.empty() || Pelam_DatabaseChoice::accept(chosen, settings, host)) break;
    }
    gtk_widget_destroy(dialog);
}

// ---- Two databases (113) ----

void RunTwoDatabasesDialog(GtkWindow* parent, Pelam_TwoDatabases& databases, Pelam_ChooserFolder& folders,
                           Pelam_CommandLock& lock) {
    // mainActive names the list that last had focus; the delete button acts on that list.
    GtkWidget* dialog = newDialog(parent, pelam_strings::kTwoTitle);
    RecordList mainList, secondList;
    bool mainActive = true;
    GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);

    GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(left), readOnlyEntry(displayPath(databases.main().getFileName())), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(left), mainList.scroller, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(left), selectionButtons(mainList, pelam_strings::kSelectAll, pelam_strings::kSelectNone),
                       FALSE, FALSE, 0);

    GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_valign(middle, GTK_ALIGN_CENTER);
    GtkWidget* moveRight = gtk_button_new_with_label("-->");
    GtkWidget* moveLeft = gtk_button_new_with_label("<--");
    GtkWidget* copyRight = gtk_button_new_with_label("+ -->");
    GtkWidget* erase = button(pelam_strings::kDelete);
    for (GtkWidget* b : {moveRight, moveLeft, copyRight, erase}) gtk_box_pack_start(GTK_BOX(middle), b, FALSE, FALSE, 0);

    GtkWidget* right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* pathRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* secondPath = readOnlyEntry(displayPath(databases.secondPath()));
    GtkWidget* browse = gtk_button_new_with_label("...");
    gtk_box_pack_start(GTK_BOX(pathRow), secondPath, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(pathRow), browse, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right), pathRow, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(right), secondList.scroller, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(right),
                       selectionButtons(secondList, pelam_strings::kSelectAll2, pelam_strings::kSelectNone2), FALSE,
                       FALSE, 0);

    gtk_box_pack_start(GTK_BOX(columns), left, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(columns), middle, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(columns), right, TRUE, TRUE, 0);
    gtk_box_pack_start(contentOf(dialog), columns, TRUE, TRUE, 0);

    // The second database may be null, which leaves its list empty. listed() is called after both
    // lists are filled, so the logic compares later changes against what is shown.
    auto refill = [&] {
        mainList.fill(&databases.main());
        secondList.fill(databases.second());
        databases.listed();
    };
    // The buttons work under the request lock (the logic refuses to act on
    // lists that a page changed meanwhile), and the lists are shown anew.
    auto locked = [&](const std::function<void()>& work) {
        // The guard holds the lock through both the work and the refill, so no page can change the
        // databases between them.
        Pelam_CommandLock::Guard guard(lock);
        work();
        refill();
    };
    // The first argument gives the direction, true toward the second database. The third is false
    // for both moves and true only for the copy.
    auto moveToSecond = [&] { locked([&] { databases.transfer(true, mainList.selected(), false); }); };
    auto moveToMain = [&] { locked([&] { databases.transfer(false, secondList.selected(), false); }); };
    auto copyToSecond = [&] { locked([&] { databases.transfer(true, mainList.selected(), true); }); };
    auto remove = [&] {
        locked([&] { databases.remove(mainActive, mainActive ? mainList.selected() : secondList.selected()); });
    };
    auto chooseSecond = [&] {
        // The chooser runs before the guard is taken, and the outer dialog already has the lock
        // let go, so pages load while the user browses.
        std::string path = choosePath(GTK_WINDOW(dialog), GTK_FILE_CHOOSER_ACTION_SAVE,
                                      pelam_strings::kSecondDialogTitle, pelam_strings::kChoiceFileType, "*", false,
                                      folders, databases.secondPath());
        Pelam_CommandLock::Guard guard(lock);
        // A cancelled choice, or one that chooseSecond refuses, leaves the field and the lists as
        // they were.
        if (path.empty() || !databases.chooseSecond(path)) return;
        gtk_entry_set_text(GTK_ENTRY(secondPath), displayPath(path).c_str());
        refill();
        // When no second database could be opened, the main list stays the active one and takes
        // the focus.
        mainActive = databases.second() == nullptr;
        gtk_widget_grab_focus(mainActive ? mainList.view : secondList.view);
    };
    onClick(moveRight, &moveToSecond);
    onClick(moveLeft, &moveToMain);
    onClick(copyRight, &copyToSecond);
    onClick(erase, &remove);
    onClick(browse, &chooseSecond);
    // Clicking into a list makes it the active one.
    auto focus = +[](GtkWidget*, GdkEvent*, gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return FALSE;
    };
    auto blur = +[](GtkWidget*, GdkEvent*, gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = false;
        return FALSE;
    };
    // Each handler returns FALSE, so the focus event goes on to GTK and the list still takes the
    // focus normally.
    g_signal_connect(mainList.view, "focus-in-event", G_CALLBACK(focus), &mainActive);
    g_signal_connect(secondList.view, "focus-in-event", G_CALLBACK(blur), &mainActive);

    // The dialog has only a Cancel button. Its work is done by the middle buttons, and any
    // response just closes it.
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(pelam_strings::kButtonCancel).c_str(), GTK_RESPONSE_CANCEL);
    refill();
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(mainList.view);
    runReleased(dialog, lock);
    gtk_widget_destroy(dialog);
}

// ---- CSV export (115) ----

bool RunCsvExportDialog(GtkWindow* parent, R_A_Database& database, const R_File& knowledge, R_A_Registry& settings,
                        R_A_UiHost& host, Pelam_ChooserFolder& folders, Pelam_CommandLock& lock) {
    // listed records the database's change count at the time the list was filled. StillAsListed
    // compares against it on each OK. Returns true only when the export ran and reported success.
    GtkWidget* dialog = newDialog(parent, pelam_strings::kExportTitle);
    RecordList list;
    list.fill(&database);
    std::uint64_t listed = database.getChangeCount();
    gtk_box_pack_start(contentOf(dialog), readOnlyEntry(displayPath(database.getFileName())), FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), list.scroller, TRUE, TRUE, 0);
    gtk_box_pack_start(contentOf(dialog), selectionButtons(list, pelam_strings::kSelectAll, pelam_strings::kSelectNone),
                       FALSE, FALSE, 0);
    GtkWidget* czech = gtk_radio_button_new_with_label(nullptr, toUtf8(pelam_strings::kExportCzech).c_str());
    GtkWidget* english = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(czech),
                                                                     toUtf8(pelam_strings::kExportEnglish).c_str());
    // The language last chosen, as read from settings, is ticked first.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Pelam_CsvExport::czechChosen(settings) ? czech : english), TRUE);
    gtk_box_pack_start(contentOf(dialog), czech, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), english, FALSE, FALSE, 0);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* fileField = readOnlyEntry("");
    GtkWidget* browse = gtk_button_new_with_label("...");
    gtk_box_pack_start(GTK_BOX(row), fileField, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row), browse, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), row, FALSE, FALSE, 0);
    std::string file;
    auto chooseFile = [&] {
        std::string path = choosePath(GTK_WINDOW(dialog), GTK_FILE_CHOOSER_ACTION_SAVE,
                                      pelam_strings::kExportChooseFile, pelam_strings::kExportFileType, "*.csv", true,
                                      folders, file);
        if (path.empty()) return;
        // The default extension.
        size_t slash = path.rfind('/');
        if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += ".csv";
        file = path;
        gtk_entry_set_text(GTK_ENTRY(fileField), displayPath(path).c_str());
    };
    onClick(browse, &chooseFile);
    addOkCancel(dialog);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(list.view);
    bool written = false;
    while (runReleased(dialog, lock) == GTK_RESPONSE_OK) {
        // A list that a page changed meanwhile is shown anew, to be chosen from again.
        if (!StillAsListed(database, listed, host)) {
            list.fill(&database);
            listed = database.getChangeCount();
            continue;
        }
        std::vector<int> records = list.selected();
        // Without a record or a file the dialog stays.
        if (!Pelam_CsvExport::canFinish(records, file)) continue;
        bool inCzech = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(czech));
        // The dialog is hidden while the export runs, and destroyed only after the loop.
        gtk_widget_hide(dialog);
        written = Pelam_CsvExport::run(database, knowledge, records, file, inCzech, settings, host);
        break;
    }
    gtk_widget_destroy(dialog);
    return written;
}

// ---- Page style (104) ----

bool RunStyleDialog(GtkWindow* parent, const R_A_StyleList& styles, int current, R_A_Registry& settings,
                    R_A_UiHost& host, Pelam_CommandLock& lock) {
    // Names are added in list order, so the combo's position is the style's index. A current
    // outside 0 to getCount()-1 leaves no item active, and gtk_combo_box_get_active then gives -1
    // to choose.
    GtkWidget* dialog = newDialog(parent, pelam_strings::kStyleTitle);
    GtkWidget* combo = gtk_combo_box_text_new();
    for (int i = 0; i < styles.getCount(); ++i)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), toUtf8(styles.getName(i).str()).c_str());
    if (current >= 0 && current < styles.getCount()) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), current);
    gtk_box_pack_start(contentOf(dialog), combo, FALSE, FALSE, 0);
    addOkCancel(dialog);
    gtk_widget_show_all(dialog);
    bool chosen = false;
    // Loops until Pelam_StyleChoice::choose accepts or the user leaves by anything but OK. Returns
    // whether a choice was accepted.
    while (!chosen && runReleased(dialog, lock) == GTK_RESPONSE_OK)
        chosen = Pelam_StyleChoice::choose(settings, current, styles.getCount(),
                                           gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), host);
    gtk_widget_destroy(dialog);
    return chosen;
}

// ---- Graph settings (117) ----

bool RunGraphSettingsDialog(GtkWindow* parent, Pelam_GraphOverride::Choice shown, R_A_Registry& settings,
                            R_A_UiHost& host, Pelam_CommandLock& lock) {
    // sd leads the radio group but percentiles is packed above it. Only the shown order differs;
    // the group is the same.
    GtkWidget* dialog = newDialog(parent, pelam_strings::kGraphsTitle);
    GtkWidget* sd = gtk_radio_button_new_with_label(nullptr, toUtf8(pelam_strings::kGraphsSd).c_str());
    GtkWidget* percentiles =
        gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(sd), toUtf8(pelam_strings::kGraphsPercentiles).c_str());
    gtk_box_pack_start(contentOf(dialog), percentiles, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), sd, FALSE, FALSE, 0);
    // The labels the graphs bear now are ticked.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(shown == Pelam_GraphOverride::kSd ? sd : percentiles), TRUE);
    addOkCancel(dialog);
    gtk_widget_show_all(dialog);
    // A choice that could not be stored is said, and the dialog stays.
    bool ok = false;
    while (!ok && runReleased(dialog, lock) == GTK_RESPONSE_OK) {
        Pelam_GraphOverride::Choice choice = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(sd))
                                                 ? Pelam_GraphOverride::kSd
                                                 : Pelam_GraphOverride::kPercentiles;
        ok = Pelam_GraphOverride::store(settings, choice, host);
    }
    gtk_widget_destroy(dialog);
    return ok;
}

// ---- Clone for parents (128) ----

void RunCloneDialog(GtkWindow* parent, const R_BinaryObjectList& list, const std::string& programFile,
                    R_A_Registry& settings, R_A_UiHost& host, Pelam_ChooserFolder& folders) {
    // Unlike the other dialogs, this one runs without a command lock. The target starts as
    // Pelam_Clone::targetIn of the stored folder, or of the documents folder when none is stored.
    constexpr int kCloneButton = 1074;
    GtkWidget* dialog = newDialog(parent, Pelam_Clone::kDialogTitle);
    gtk_box_pack_start(contentOf(dialog), readOnlyEntry(toUtf8(list.getName().str())), FALSE, FALSE, 0);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* target = gtk_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(target), 40);
    std::string parentDir = settings.getStringDefault(Pelam_Clone::kTargetSetting, getDocumentsDir());
    gtk_entry_set_text(GTK_ENTRY(target), displayPath(Pelam_Clone::targetIn(parentDir)).c_str());
    gtk_box_pack_start(GTK_BOX(row), target, TRUE, TRUE, 0);
    GtkWidget* browse = button("Proch\xE1zet");
    gtk_box_pack_start(GTK_BOX(row), browse, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), row, FALSE, FALSE, 0);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_box_pack_start(contentOf(dialog), bar, FALSE, FALSE, 0);
    // Two steps per object. For 4 objects, steps is 8, and position 6 sets the bar to 0.75.
    const double steps = 2.0 * list.getCount();
    auto chooseFolder = [&] {
        std::string chosen = choosePath(GTK_WINDOW(dialog), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                        Pelam_Clone::kChooseFolder, nullptr, nullptr, false, folders,
                                        settings.getStringDefault(Pelam_Clone::kTargetSetting, std::string()));
        if (chosen.empty()) return;
        // The chosen folder is stored at once, so it stays chosen even if the dialog is then
        // cancelled.
        settings.setString(Pelam_Clone::kTargetSetting, chosen);
        gtk_entry_set_text(GTK_ENTRY(target), displayPath(Pelam_Clone::targetIn(chosen)).c_str());
    };
    onClick(browse, &chooseFolder);
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8("Klonuj!").c_str(), kCloneButton);
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8("Zru\x9A").c_str(), GTK_RESPONSE_CANCEL);
    gtk_widget_show_all(dialog);
    auto progress = [&](int position) {
        // With no objects, steps is 0 and the bar stays empty instead of dividing by zero. Pending
        // events are handled so the bar repaints during the clone, and each call then sleeps 50
        // ms.
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), steps > 0 ? position / steps : 0.0);
        while (gtk_events_pending()) gtk_main_iteration();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    // A clone that fails runs the dialog again with the same target. Any response other than the
    // clone button ends it.
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == kCloneButton) {
        std::string path = pathOf(gtk_entry_get_text(GTK_ENTRY(target)));
        if (Pelam_Clone::cloneInto(host, list, programFile, path, progress)) break;
    }
    gtk_widget_destroy(dialog);
}
