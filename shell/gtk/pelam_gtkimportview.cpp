// The import wizard's GTK dialogs (see pelam_gtkimportview.h).
#include "pelam_gtkimportview.h"

#include <string>
#include <vector>

#include "pelam_gtkhelpers.h"
#include "pelam_strings.h"
#include "r_pathutil.h"

namespace {

// Dialog and control ids.
constexpr int kNext = 1008;  // "Další >>>", also "Dokončit"
constexpr int kBrowse = 1010;
constexpr int kRun = 1011;
constexpr int kSelectAll = 1012;
constexpr int kSelectNone = 1013;
// kAdd and kSkip are positive, so these responses cannot clash with GTK's negative stock
// responses.
constexpr int kAdd = 1;
constexpr int kSkip = 2;
constexpr int kEnd = 1034;

// These texts are Windows-1250 bytes, and each goes through toUtf8 or mnemonicLabel before GTK
// sees it. Some literals are split because a hex escape would otherwise take in the letters that
// follow it.
const char* const kNextText = "Dal\x9A\xED >>>";
const char* const kBrowseText = "&Proch\xE1zej...";
const char* const kRunText = "&Spus\x9D...";
const char* const kSelectAllText = "Ozna\xE8 &v\x9A" "echny probandy";
const char* const kSelectNoneText = "Zru\x9A &ozna\xE8" "en\xED u v\x9A" "ech";
const char* const kConfirmEveryText = "&Potvrdit ka\x9E" "d\xE9ho p\xF8id\xE1van\xE9ho probanda";
const char* const kConfirmSuspectedText =
    "Po&tvrdit probandy, u kter\xFD" "ch je podez\xF8" "en\xED, \x9E" "e ji\x9E byli p\xF8id\xE1ni";
const char* const kAddressText = "&Adresa";
const char* const kDiagnosisText = "&Diagn\xF3za";
const char* const kIntoCommentText = "Do pozn\xE1mky bude vlo\x9E" "ena...";
const char* const kFinishText = "Dokon\xE8it";
const char* const kAddText = "P\xF8idat";
const char* const kSkipText = "Nep\xF8id\xE1vat";
const char* const kEndText = "&Ukon\xE8it";
const char* const kFindProgramLabel = "Najd\xECte program Tarn 2 (soubor T2.EXE):";
const char* const kConvertLabel = "P\xF8" "evod dat z adres\xE1\xF8" "e programu Tarn 2:";
const char* const kChooseLabel = "Vyberte probandy, kter\xE9 chcete p\xF8idat:";
// The order of these labels must match the values and ids arrays in confirm, which pair them by
// index.
const char* const kFieldLabels[] = {"Jm\xE9no:", "Diagn\xF3za:", "Adresa:", "Pozn\xE1mka:", "Pohlav\xED:",
                                    "Datum narozen\xED:"};

// The widget name is "dialog-" followed by the number, for example "dialog-108" for findProgram.
GtkWidget* newDialog(GtkWindow* parent, const char* title, int id) {
    GtkWidget* dialog = newModalDialog(parent, title);
    gtk_widget_set_name(dialog, ("dialog-" + std::to_string(id)).c_str());
    return dialog;
}

GtkBox* contentOf(GtkWidget* dialog) { return GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))); }

// The label is left-aligned and wraps, so it fills the width of the dialog's column.
void addLabel(GtkWidget* dialog, const char* cp1250) {
    GtkWidget* label = gtk_label_new(toUtf8(cp1250).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_box_pack_start(contentOf(dialog), label, FALSE, FALSE, 0);
}

// The button answers with id as its response, and its widget name is the id as text, for example
// "1008" for kNext.
GtkWidget* addButton(GtkWidget* dialog, const char* cp1250, int id) {
    GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonicLabel(cp1250).c_str(), id);
    gtk_widget_set_name(button, std::to_string(id).c_str());
    return button;
}

GtkWidget* namedButton(const char* cp1250, int id) {
    GtkWidget* button = gtk_button_new_with_mnemonic(mnemonicLabel(cp1250).c_str());
    gtk_widget_set_name(button, std::to_string(id).c_str());
    return button;
}

// Every entry is 50 characters wide. A non-editable entry still shows its text and can be selected
// from.
GtkWidget* namedEntry(int id, const std::string& text, bool editable) {
    GtkWidget* entry = gtk_entry_new();
    gtk_widget_set_name(entry, std::to_string(id).c_str());
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    gtk_editable_set_editable(GTK_EDITABLE(entry), editable);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 50);
    return entry;
}

// A file-open dialog for one existing file; true with its path when chosen.
bool chooseFile(GtkWindow* parent, const char* title, const char* typeName, const std::vector<const char*>& patterns,
                const std::string& folder, std::string& path) {
    // The filter matches only the listed patterns. GTK 3 file filter patterns are case-sensitive,
    // so callers list the spellings they accept.
    GtkWidget* chooser = gtk_file_chooser_dialog_new(toUtf8(title).c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                     toUtf8(pelam_strings::kButtonCancel).c_str(),
                                                     GTK_RESPONSE_CANCEL, pelam_strings::kButtonOk, GTK_RESPONSE_ACCEPT,
                                                     nullptr);
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, toUtf8(typeName).c_str());
    for (const char* pattern : patterns) gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    // An empty folder leaves the chooser in its own starting folder.
    if (!folder.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
    bool chosen = false;
    // Accepting a name that is not an existing file runs the chooser again. Cancel, Esc or the
    // close box end the loop with false and path unchanged.
    while (!chosen && gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        if (name && fileExists(name)) {
            path = name;
            chosen = true;
        }
        g_free(name);
    }
    gtk_widget_destroy(chooser);
    return chosen;
}

}  // namespace

// The dialog ends with true only when the wizard accepts Next. Browse and a refused Next keep it
// open, and Cancel or closing give false.
bool Pelam_GtkImportView::findProgram(Pelam_ImportWizard& wizard) {
    GtkWidget* dialog = newDialog(parent_, pelam_strings::kImportTitle, 108);
    addLabel(dialog, kFindProgramLabel);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* entry = namedEntry(1009, wizard.programPath(), true);
    gtk_box_pack_start(GTK_BOX(row), entry, TRUE, TRUE, 0);
    GtkWidget* browse = namedButton(kBrowseText, kBrowse);
    gtk_box_pack_start(GTK_BOX(row), browse, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), row, FALSE, FALSE, 0);
    GtkWidget* next = addButton(dialog, kNextText, kNext);
    addButton(dialog, pelam_strings::kButtonCancel, GTK_RESPONSE_CANCEL);
    g_signal_connect_swapped(browse, "clicked", G_CALLBACK(+[](GtkDialog* d) { gtk_dialog_response(d, kBrowse); }),
                             dialog);
    // "Další >>>" only while the path names a file.
    auto update = +[](GtkEditable* field, gpointer button) {
        gtk_widget_set_sensitive(GTK_WIDGET(button), fileExists(gtk_entry_get_text(GTK_ENTRY(field))));
    };
    g_signal_connect(entry, "changed", G_CALLBACK(update), next);
    update(GTK_EDITABLE(entry), next);

    int response = runDialog(dialog, [&](int r) {
        if (r == kBrowse) {
            std::string path;
            std::string folder = wizard.predecessorDir();
            // The chooser starts in predecessorDir only when the current program path already
            // names a file. Otherwise it gets "" and opens where GTK chooses.
            if (chooseFile(GTK_WINDOW(dialog), pelam_strings::kFindTarn2, pelam_strings::kTarn2Program,
                           {"T2.EXE", "t2.exe", "T2.exe"}, fileExists(wizard.programPath()) ? folder : "", path))
                gtk_entry_set_text(GTK_ENTRY(entry), path.c_str());
            return true;
        }
        if (r == kNext) {
            wizard.setProgramPath(gtk_entry_get_text(GTK_ENTRY(entry)));
            // The typed path is stored first. The wizard's programExists then decides, not the
            // button's fileExists state: while it is false the dialog stays open.
            return !wizard.programExists();
        }
        return false;
    });
    gtk_widget_destroy(dialog);
    return response == kNext;
}

// The entry only shows predecessorDir and cannot be edited. Run is the one action, and Next is
// enabled only while the wizard's export exists.
bool Pelam_GtkImportView::runConversion(Pelam_ImportWizard& wizard) {
    GtkWidget* dialog = newDialog(parent_, pelam_strings::kImportTitle, 111);
    addLabel(dialog, kConvertLabel);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), namedEntry(1009, wizard.predecessorDir(), false), TRUE, TRUE, 0);
    GtkWidget* run = namedButton(kRunText, kRun);
    gtk_box_pack_start(GTK_BOX(row), run, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), row, FALSE, FALSE, 0);
    GtkWidget* next = addButton(dialog, kNextText, kNext);
    addButton(dialog, pelam_strings::kButtonCancel, GTK_RESPONSE_CANCEL);
    g_signal_connect_swapped(run, "clicked", G_CALLBACK(+[](GtkDialog* d) { gtk_dialog_response(d, kRun); }), dialog);
    gtk_widget_set_sensitive(next, wizard.exportExists());

    int response = runDialog(dialog, [&](int r) {
        if (r == kRun) {
            // The view itself is passed to convert. Afterwards Next is checked again against
            // exportExists, so a conversion that made the export enables it.
            wizard.convert(*this);
            gtk_widget_set_sensitive(next, wizard.exportExists());
            return true;
        }
        // Next with no export keeps the dialog open. Every other response, such as Cancel or the
        // close box, ends it.
        return r == kNext && !wizard.exportExists();
    });
    gtk_widget_destroy(dialog);
    return response == kNext;
}

bool Pelam_GtkImportView::chooseExportFile(const std::string& folder, std::string& path) {
    // Both the exact export names and any .xml file, in either case, are offered to the user.
    return chooseFile(parent_, pelam_strings::kFindTarn2Export, pelam_strings::kTarn2Export,
                      {"EXPORT.XML", "export.xml", "*.xml", "*.XML"}, folder, path);
}

bool Pelam_GtkImportView::chooseProbands(Pelam_ImportWizard& wizard) {
    GtkWidget* dialog = newDialog(parent_, pelam_strings::kImportTitle, 110);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 480, 480);
    addLabel(dialog, kChooseLabel);
    // Column 0 holds the name as UTF-8, and column 1 holds the candidate's index in the wizard.
    // The index lets selected rows map back to candidates without relying on row order.
    GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT);
    for (int i = 0; i < wizard.candidateCount(); ++i)
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, toUtf8(wizard.candidateName(i).str()).c_str(), 1, i,
                                          -1);
    GtkWidget* list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    // The tree view keeps its own reference to the model, so dropping this one leaves the store
    // alive as long as the list.
    g_object_unref(store);
    gtk_widget_set_name(list, "1011");
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list), FALSE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(list), gtk_tree_view_column_new_with_attributes(
                                                         "", gtk_cell_renderer_text_new(), "text", 0, nullptr));
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(list));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scroll), list);
    gtk_box_pack_start(contentOf(dialog), scroll, TRUE, TRUE, 0);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* all = namedButton(kSelectAllText, kSelectAll);
    GtkWidget* none = namedButton(kSelectNoneText, kSelectNone);
    gtk_box_pack_start(GTK_BOX(row), all, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), none, FALSE, FALSE, 0);
    gtk_box_pack_start(contentOf(dialog), row, FALSE, FALSE, 0);
    GtkWidget* next = addButton(dialog, kNextText, kNext);
    addButton(dialog, pelam_strings::kButtonCancel, GTK_RESPONSE_CANCEL);
    // The swapped connection passes the selection as the only argument that
    // gtk_tree_selection_select_all and unselect_all use.
    g_signal_connect_swapped(all, "clicked", G_CALLBACK(gtk_tree_selection_select_all), selection);
    g_signal_connect_swapped(none, "clicked", G_CALLBACK(gtk_tree_selection_unselect_all), selection);
    // "Další >>>" only while something is selected.
    auto update = +[](GtkTreeSelection* s, gpointer button) {
        gtk_widget_set_sensitive(GTK_WIDGET(button), gtk_tree_selection_count_selected_rows(s) > 0);
    };
    g_signal_connect(selection, "changed", G_CALLBACK(update), next);
    update(selection, next);

    int response = runDialog(dialog, [&](int r) {
        // Only Next collects the selection; any other response ends the dialog without calling the
        // wizard.
        if (r != kNext) return false;
        std::vector<int> chosen;
        GtkTreeModel* model = nullptr;
        GList* rows = gtk_tree_selection_get_selected_rows(selection, &model);
        for (GList* p = rows; p; p = p->next) {
            GtkTreeIter iter;
            // A path that does not resolve to a row still adds -1 to chosen.
            int index = -1;
            if (gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath*>(p->data)))
                gtk_tree_model_get(model, &iter, 1, &index, -1);
            chosen.push_back(index);
        }
        g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
        // When selectCandidates returns false, the dialog stays open for another choice.
        return !wizard.selectCandidates(chosen);
    });
    gtk_widget_destroy(dialog);
    return response == kNext;
}

bool Pelam_GtkImportView::chooseOptions(Pelam_ImportWizard::Options& options) {
    GtkWidget* dialog = newDialog(parent_, pelam_strings::kImportTitle, 112);
    auto check = [&](const char* text, int id, bool on, GtkBox* box) {
        GtkWidget* button = gtk_check_button_new_with_mnemonic(mnemonicLabel(text).c_str());
        gtk_widget_set_name(button, std::to_string(id).c_str());
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), on);
        gtk_box_pack_start(box, button, FALSE, FALSE, 0);
        return GTK_TOGGLE_BUTTON(button);
    };
    // The check boxes start from the options passed in, so the previous choices show again.
    GtkToggleButton* every = check(kConfirmEveryText, 1025, options.confirmEvery, contentOf(dialog));
    GtkToggleButton* suspected = check(kConfirmSuspectedText, 1035, options.confirmSuspected, contentOf(dialog));
    GtkWidget* frame = gtk_frame_new(toUtf8(kIntoCommentText).c_str());
    GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(inner), 6);
    gtk_container_add(GTK_CONTAINER(frame), inner);
    gtk_box_pack_start(contentOf(dialog), frame, FALSE, FALSE, 0);
    GtkToggleButton* address = check(kAddressText, 1032, options.addressToComment, GTK_BOX(inner));
    GtkToggleButton* diagnosis = check(kDiagnosisText, 1031, options.diagnosisToComment, GTK_BOX(inner));
    // Finish, which answers with kNext, is the dialog's only button. Esc or the close box leave
    // options unchanged and return false.
    addButton(dialog, kFinishText, kNext);
    // This act never keeps the dialog open, so the first response ends it.
    int response = runDialog(dialog, [](int) { return false; });
    if (response == kNext) {
        options.confirmEvery = gtk_toggle_button_get_active(every);
        options.confirmSuspected = gtk_toggle_button_get_active(suspected);
        options.addressToComment = gtk_toggle_button_get_active(address);
        options.diagnosisToComment = gtk_toggle_button_get_active(diagnosis);
    }
    gtk_widget_destroy(dialog);
    return response == kNext;
}

// The six candidate fields are shown as read-only rows of a grid. The user's choice is returned as
// a Decision.
Pelam_ImportWizard::Decision Pelam_GtkImportView::confirm(const Pelam_ImportWizard::Candidate& candidate) {
    GtkWidget* dialog = newDialog(parent_, pelam_strings::kImportConfirmTitle, 114);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    const std::string* values[] = {&candidate.name,    &candidate.diagnosis, &candidate.address,
                                   &candidate.comment, &candidate.sex,       &candidate.birth};
    // These widget ids pair with kFieldLabels and values by index.
    const int ids[] = {1026, 1028, 1033, 1030, 1029, 1027};
    for (int i = 0; i < 6; ++i) {
        GtkWidget* label = gtk_label_new(toUtf8(kFieldLabels[i]).c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_grid_attach(GTK_GRID(grid), label, 0, i, 1, 1);
        GtkWidget* field = namedEntry(ids[i], toUtf8(*values[i]), false);
        gtk_widget_set_hexpand(field, TRUE);
        gtk_grid_attach(GTK_GRID(grid), field, 1, i, 1, 1);
    }
    gtk_box_pack_start(contentOf(dialog), grid, FALSE, FALSE, 0);
    // When the candidate is not similar, the label is still added with empty text, so the widget
    // named "1037" is always there.
    GtkWidget* similar = gtk_label_new(candidate.similar ? toUtf8(pelam_strings::kSimilarRecord).c_str() : "");
    gtk_widget_set_name(similar, "1037");
    gtk_box_pack_start(contentOf(dialog), similar, FALSE, FALSE, 0);
    addButton(dialog, kAddText, kAdd);
    addButton(dialog, kSkipText, kSkip);
    addButton(dialog, kEndText, kEnd);
    // With kAdd as the default response, Enter adds the candidate.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kAdd);
    int response = runDialog(dialog, [](int) { return false; });
    gtk_widget_destroy(dialog);
    if (response == kAdd) return Pelam_ImportWizard::Decision::Add;
    if (response == kEnd) return Pelam_ImportWizard::Decision::End;
    return Pelam_ImportWizard::Decision::Skip;  // "Nepřidávat" and the close box
}
