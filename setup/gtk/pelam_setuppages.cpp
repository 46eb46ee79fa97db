// The installer's dialogs (see pelam_setuppages.h).
#include "pelam_setuppages.h"

#include <unistd.h>

#include "pelam_gtkhelpers.h"
#include "pelam_guard.h"
#include "pelam_setupstrings.h"
#include "pelam_setupwizard.h"
#include "r_a_registry.h"
#include "r_a_setupini.h"
#include "r_a_uihost.h"
#include "r_pathutil.h"

namespace text = pelam_setup;

namespace {

// The response of "Další >>", "Konec" and "ANO"; of the other buttons.
constexpr int kNext = GTK_RESPONSE_OK;
// A custom response id for a button that must count neither as kNext nor as cancel; the uninstall
// button uses it.
constexpr int kOther = 1;

// Windows-1250 with CR LF as the UTF-8 that GTK shows.
std::string shown(std::string_view cp1250) {
    // Converts first, then drops every carriage return, so CR LF line ends become single LF breaks
    // in GTK.
    std::string utf8 = toUtf8(cp1250);
    std::string out;
    for (char c : utf8)
        if (c != '\r') out.push_back(c);
    return out;
}

// "Spustit program Velbrana" and the static "2005" beside it.
std::string runLabel() { return std::string(text::kRunProgram) + " " + text::kRunProgramYear; }

// Every page is a modal dialog over the installer's window; callers add its content and buttons,
// run it, and destroy it themselves.
GtkWidget* page(GtkWindow* parent, const char* title) { return newModalDialog(parent, title); }

// A path as GTK shows it (paths are the file system's bytes, not texts).
std::string displayPath(const std::string& path) {
    // g_filename_display_name returns newly allocated UTF-8, which is copied here and then freed;
    // bytes that are not valid text are shown replaced instead of failing.
    gchar* shownName = g_filename_display_name(path.c_str());
    std::string out = shownName;
    g_free(shownName);
    return out;
}

GtkWidget* area(GtkWidget* dialog) { return gtk_dialog_get_content_area(GTK_DIALOG(dialog)); }

// Wrapped at about 60 characters, left-aligned and packed without expanding, so labels stack
// top-down in call order.
GtkWidget* addLabel(GtkWidget* dialog, const char* cp1250) {
    GtkWidget* label = gtk_label_new(shown(cp1250).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_box_pack_start(GTK_BOX(area(dialog)), label, FALSE, FALSE, 0);
    return label;
}

GtkWidget* addCheck(GtkWidget* dialog, const char* cp1250, bool checked) {
    GtkWidget* check = gtk_check_button_new_with_label(shown(cp1250).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), checked);
    gtk_box_pack_start(GTK_BOX(area(dialog)), check, FALSE, FALSE, 0);
    return check;
}

// Added to the action area, so the order of calls sets the order of the buttons; response is what
// the dialog's run returns when this button is pressed.
GtkWidget* addButton(GtkWidget* dialog, const char* cp1250, int response) {
    return gtk_dialog_add_button(GTK_DIALOG(dialog), mnemonicLabel(cp1250).c_str(), response);
}

// An entry with a button beside it ("Procházet"); the button is returned.
GtkWidget* addEntryRow(GtkWidget* dialog, GtkWidget* entry, const char* buttonText) {
    // The entry expands to take the row's spare width while the button keeps its natural size.
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 48);
    gtk_box_pack_start(GTK_BOX(row), entry, TRUE, TRUE, 0);
    GtkWidget* button = gtk_button_new_with_label(shown(buttonText).c_str());
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area(dialog)), row, FALSE, FALSE, 0);
    return button;
}

std::string entryText(GtkWidget* entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

bool checked(GtkWidget* check) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)); }

// A folder chosen in a folder browser titled cp1250Title; empty when none.
std::string chooseFolder(GtkWidget* over, const char* cp1250Title, const std::string& start) {
    // Only the accept button yields a folder; cancel or closing the chooser leaves the result
    // empty.
    GtkWidget* chooser = gtk_file_chooser_dialog_new(shown(cp1250Title).c_str(), GTK_WINDOW(over),
                                                     GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Zru\xC5\xA1it",
                                                     GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
    // An empty start leaves the chooser at its own default folder.
    if (!start.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start.c_str());
    std::string folder;
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        // The chooser can give no file name even on accept; folder then stays empty, which callers
        // treat as no choice.
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            folder = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(chooser);
    return folder;
}

}  // namespace

// Yes answers kNext, so true means leaving the installer; No or closing the box returns false.
bool Pelam_SetupPages::confirmAbort() {
    GtkWidget* dialog = page(parent_, text::kAbortTitle);
    addLabel(dialog, text::kAbortAsk);
    addButton(dialog, text::kYes, kNext);
    addButton(dialog, text::kNo, GTK_RESPONSE_CANCEL);
    gtk_widget_show_all(dialog);
    bool abort = gtk_dialog_run(GTK_DIALOG(dialog)) == kNext;
    gtk_widget_destroy(dialog);
    return abort;
}

// Only an accepted folder sets cancelled to false and fills the choice; every other exit returns
// the FolderChoice as default-constructed.
Pelam_SetupPages::FolderChoice Pelam_SetupPages::folderPage(const R_A_SetupIni& ini,
                                                           const Pelam_SetupPlaces& places) {
    GtkWidget* dialog = page(parent_, text::kTitle);
    addLabel(dialog, text::kWelcome);
    addLabel(dialog, text::kChooseDir);
    GtkWidget* entry = gtk_entry_new();
    // The first proposal is the folder for this user alone (false); toggling the all-users box
    // replaces it below.
    gtk_entry_set_text(GTK_ENTRY(entry), displayPath(Pelam_SetupWizard::proposedFolder(ini, places, false)).c_str());
    GtkWidget* browse = addEntryRow(dialog, entry, text::kBrowse);
    // Without a desktop folder of the user's own there is no shortcut to make.
    GtkWidget* desktop = places.desktop.empty() ? nullptr : addCheck(dialog, text::kDesktopShortcut, true);
    GtkWidget* database = addCheck(dialog, text::kChangeDatabase, false);
    GtkWidget* allUsers = addCheck(dialog, text::kForAllUsers, false);
    // The all-users box is greyed out where that installation is impossible, but it still starts
    // unticked and is read at the end.
    gtk_widget_set_sensitive(allUsers, Pelam_SetupWizard::canInstallForAllUsers(places));
    addButton(dialog, text::kNext, kNext);
    addButton(dialog, text::kCancel, GTK_RESPONSE_CANCEL);
    // Enter in the entry acts like the Next button.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kNext);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);

    // toggle and browsing live on this stack frame, which suffices because their handlers fire
    // only while runDialog runs, and the dialog is destroyed before the function returns.
    struct Toggle {
        const R_A_SetupIni* ini;
        const Pelam_SetupPlaces* places;
        GtkWidget* entry;
    } toggle{&ini, &places, entry};
    // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK.
    // Each toggle overwrites whatever folder the user typed with a fresh proposal.
    g_signal_connect(allUsers, "toggled", G_CALLBACK(+[](GtkToggleButton* button, Toggle* t) {
                         pelam_guard::run(nullptr, "the folder proposal", [&] {
                             std::string folder = Pelam_SetupWizard::proposedFolder(
                                 *t->ini, *t->places, gtk_toggle_button_get_active(button));
                             gtk_entry_set_text(GTK_ENTRY(t->entry), displayPath(folder).c_str());
                         });
                     }),
                     &toggle);
    struct Browse {
        GtkWidget* dialog;
        GtkWidget* entry;
    } browsing{dialog, entry};
    g_signal_connect(browse, "clicked", G_CALLBACK(+[](GtkButton*, Browse* b) {
                         pelam_guard::run(nullptr, "choosing the folder", [&] {
                             // The browser starts at the chooser's own default; cancelling it
                             // leaves the entry unchanged.
                             std::string folder = chooseFolder(b->dialog, text::kString1, std::string());
                             if (!folder.empty())
                                 gtk_entry_set_text(GTK_ENTRY(b->entry), displayPath(folder).c_str());
                         });
                     }),
                     &browsing);

    FolderChoice result;
    // The page stays open (true) until it is left one way or another.
    runDialog(dialog, [&](int response) {
        // Cancel or closing the window asks whether to abort; answering No keeps the page open.
        if (response != kNext) return !confirmAbort();
        std::string folder = entryText(entry);
        // checkFolder may ask the user through host_: Stay keeps the page for another try, and
        // Cancel leaves it with the default result.
        switch (Pelam_SetupWizard::checkFolder(folder, host_)) {
            case Pelam_SetupWizard::FolderCheck::Stay: return true;
            case Pelam_SetupWizard::FolderCheck::Cancel: return false;
            case Pelam_SetupWizard::FolderCheck::Accept: break;
        }
        result.cancelled = false;
        result.changeDatabase = checked(database);
        result.choice.installDir = folder;
        // Without the desktop box (no desktop folder) no shortcut is requested.
        result.choice.desktopShortcut = desktop && checked(desktop);
        result.choice.forAllUsers = checked(allUsers);
        return false;
    });
    gtk_widget_destroy(dialog);
    return result;
}

bool Pelam_SetupPages::databasePage(const R_A_SetupIni& ini, const std::string& documentsDir,
                                    std::string& database) {
    GtkWidget* dialog = page(parent_, text::kTitle);
    addLabel(dialog, text::kDatabaseIntro);
    addLabel(dialog, text::kDatabaseChoose);
    GtkWidget* entry = gtk_entry_new();
    // start is both the first text of the entry and what the restore button puts back.
    const std::string start = Pelam_SetupWizard::defaultDatabase(ini, documentsDir);
    gtk_entry_set_text(GTK_ENTRY(entry), displayPath(start).c_str());
    GtkWidget* browse = addEntryRow(dialog, entry, text::kBrowse);
    GtkWidget* restore = gtk_button_new_with_label(shown(text::kRestoreDefault).c_str());
    gtk_box_pack_start(GTK_BOX(area(dialog)), restore, FALSE, FALSE, 0);
    addLabel(dialog, text::kRestoreHint);
    addButton(dialog, text::kNext, kNext);
    addButton(dialog, text::kCancel, GTK_RESPONSE_CANCEL);

    // context copies the strings it needs and stays on this stack frame until the dialog is
    // destroyed, so both handlers can use it for as long as they can fire.
    struct Context {
        GtkWidget* dialog;
        GtkWidget* entry;
        std::string start;
        std::string documents;
        std::string name;
    } context{dialog, entry, start, documentsDir, ini.get("database-name", "JOV2005_Probandi.xml")};
    g_signal_connect(restore, "clicked", G_CALLBACK(+[](GtkButton*, Context* c) {
                         pelam_guard::run(nullptr, "restoring the database", [&] {
                             gtk_entry_set_text(GTK_ENTRY(c->entry), displayPath(c->start).c_str());
                         });
                     }),
                     &context);
    g_signal_connect(browse, "clicked", G_CALLBACK(+[](GtkButton*, Context* c) {
                         pelam_guard::run(nullptr, "choosing the database", [&] {
                             // The browser starts in the documents folder; a chosen "/data"
                             // becomes "/data/" followed by the database file name.
                             std::string folder = chooseFolder(c->dialog, text::kString4, c->documents);
                             if (folder.empty()) return;
                             addBackslash(folder);
                             gtk_entry_set_text(GTK_ENTRY(c->entry), displayPath(folder + c->name).c_str());
                         });
                     }),
                     &context);
    // Unlike the folder and licence pages, Cancel or closing leaves this page without the abort
    // question; the callback never keeps it open.
    int response = runDialog(dialog, [](int) { return false; });
    // The caller's database path changes only on Next; otherwise it keeps its earlier value.
    if (response == kNext) database = entryText(entry);
    gtk_widget_destroy(dialog);
    return response == kNext;
}

bool Pelam_SetupPages::licencePage(const R_A_SetupIni& ini) {
    GtkWidget* dialog = page(parent_, text::kTitle);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 560, 420);
    addLabel(dialog, text::kEulaHeading);
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
    // The licence text comes from the ini's eula key, with "<>" shown when the key is missing.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), shown(ini.get("eula", "<>")).c_str(), -1);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_box_pack_start(GTK_BOX(area(dialog)), scroll, TRUE, TRUE, 0);
    GtkWidget* agree = addCheck(dialog, text::kAgree, false);
    GtkWidget* next = addButton(dialog, text::kNext, kNext);
    addButton(dialog, text::kCancel, GTK_RESPONSE_CANCEL);
    // Next stays greyed until the agreement box is ticked, and is greyed again when the box is
    // unticked.
    gtk_widget_set_sensitive(next, FALSE);
    g_signal_connect(agree, "toggled", G_CALLBACK(+[](GtkToggleButton* button, GtkWidget* ok) {
                         gtk_widget_set_sensitive(ok, gtk_toggle_button_get_active(button));
                     }),
                     next);
    // Only responses other than Next ask about aborting; answering No keeps the licence page open.
    int response = runDialog(dialog, [&](int r) { return r != kNext && !confirmAbort(); });
    gtk_widget_destroy(dialog);
    return response == kNext;
}

bool Pelam_SetupPages::copyingPage(const R_A_SetupIni& ini, const Pelam_SetupPlaces& places,
                                   const Pelam_InstallChoice& choice, R_A_Registry& store) {
    GtkWidget* dialog = page(parent_, text::kTitle);
    addLabel(dialog, text::kCopying);
    addLabel(dialog, text::kCopiedFile);
    // A read-only entry shows the file being copied.
    GtkWidget* current = gtk_entry_new();
    gtk_editable_set_editable(GTK_EDITABLE(current), FALSE);
    gtk_box_pack_start(GTK_BOX(area(dialog)), current, FALSE, FALSE, 0);
    addLabel(dialog, text::kProgress);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(area(dialog)), bar, FALSE, FALSE, 0);
    GtkWidget* done = addLabel(dialog, text::kCopyDone);
    GtkWidget* next = addButton(dialog, text::kNext, kNext);
    gtk_widget_set_sensitive(next, FALSE);
    // The done label is hidden after show_all, since show_all would otherwise reveal it too.
    gtk_widget_show_all(dialog);
    gtk_widget_hide(done);

    struct Work {
        Pelam_SetupPages* pages;
        const R_A_SetupIni* ini;
        const Pelam_SetupPlaces* places;
        const Pelam_InstallChoice* choice;
        R_A_Registry* store;
        GtkWidget *dialog, *current, *bar, *done, *next;
        // ok is set only by the copying callback, so it stays false when the page is closed before
        // copying ran.
        bool ok = false;
        guint source = 0;
    } work{this, &ini, &places, &choice, &store, dialog, current, bar, done, next};
    // The copying starts half a second later from the main loop that gtk_dialog_run drives, so the
    // page is drawn first; G_SOURCE_REMOVE on both exits makes it run once.
    work.source = g_timeout_add(500, G_SOURCE_FUNC(+[](Work* w) {
                      // Cleared first, so the code after gtk_dialog_run sees that the source has
                      // fired and must not be removed.
                      w->source = 0;
                      // An exception ends the installation as a failure, not the program.
                      Pelam_SetupOutcome outcome;
                      bool ran = pelam_guard::run(nullptr, "the installation", [&] {
                          outcome = Pelam_Installer::install(
                              *w->ini, *w->places, *w->choice, *w->store,
                              [w](int position, int range, const std::string& source) {
                                  // Pumping pending GTK events keeps the page drawn while the
                                  // install runs inside this timeout. The bar shows position over
                                  // range, so 3 of 12 gives 0.25, and a range of 0 shows it full.
                                  if (!source.empty())
                                      gtk_entry_set_text(GTK_ENTRY(w->current), displayPath(source).c_str());
                                  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(w->bar),
                                                                range > 0 ? double(position) / range : 1.0);
                                  while (gtk_events_pending()) gtk_main_iteration();
                              });
                      });
                      w->ok = ran && outcome.ok();
                      if (!w->ok) {
                          // When the guard caught an exception there is no outcome to report, so
                          // only the bare failure text is shown.
                          w->pages->host_.messageBox(ran ? outcome.report(text::kInstallFailed) : text::kInstallFailed,
                                                     text::kTitle, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Error,
                                                     R_A_UiHost::Answer::Ok);
                          // Ends gtk_dialog_run with cancel, so the page returns false.
                          gtk_dialog_response(GTK_DIALOG(w->dialog), GTK_RESPONSE_CANCEL);
                          return G_SOURCE_REMOVE;
                      }
                      // After a success the user must still press Next; closing the window instead
                      // returns false although the files were copied.
                      gtk_widget_show(w->done);
                      gtk_widget_set_sensitive(w->next, TRUE);
                      return G_SOURCE_REMOVE;
                  }),
                  &work);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // Closed before the copying ran: it must not run on a page that is gone.
    if (work.source != 0) g_source_remove(work.source);
    gtk_widget_destroy(dialog);
    return response == kNext && work.ok;
}

Pelam_SetupPages::RunChoice Pelam_SetupPages::finishPage(R_A_Registry& store, const std::string& command,
                                                       bool updatesOffered) {
    GtkWidget* dialog = page(parent_, text::kTitle);
    addLabel(dialog, text::kFinished);
    GtkWidget* run = addCheck(dialog, runLabel().c_str(), true);
    GtkWidget* updates = addCheck(dialog, text::kAllowUpdates, updatesOffered);
    // The updates box starts ticked and can be changed only when updates are offered.
    gtk_widget_set_sensitive(updates, updatesOffered);
    addButton(dialog, text::kEnd, kNext);
    // The page has only the end button, and closing the window ends it too; both boxes are read
    // either way.
    runDialog(dialog, [](int) { return false; });
    RunChoice result{checked(run), command};
    // The update choice is stored however the page ends; when updates are not offered the box is
    // unticked and greyed, so false is stored.
    Pelam_SetupWizard::storeUpdateChoice(store, checked(updates));
    gtk_widget_destroy(dialog);
    return result;
}

Pelam_SetupPages::RunChoice Pelam_SetupPages::alreadyInstalledPage(const R_A_Registry& store) {
    GtkWidget* dialog = page(parent_, text::kTitle);
    addLabel(dialog, text::kAlreadyInstalled);
    GtkWidget* run = addCheck(dialog, runLabel().c_str(), false);
    addButton(dialog, text::kEnd, kNext);
    int response = runDialog(dialog, [](int) { return false; });
    RunChoice result;
    // Only Next with the box ticked starts the program, whose path comes from the store; closing
    // the window starts nothing.
    if (response == kNext && checked(run)) result = {true, Pelam_SetupWizard::installedProgram(store)};
    gtk_widget_destroy(dialog);
    return result;
}

bool Pelam_SetupPages::uninstallQuestion() {
    // The window speaks of the uninstallation from here on.
    if (parent_) gtk_window_set_title(parent_, shown(text::kUninstallTitle).c_str());
    GtkWidget* dialog = page(parent_, text::kUninstallTitle);
    addLabel(dialog, text::kUninstallAsk);
    addButton(dialog, text::kCancel, GTK_RESPONSE_CANCEL);
    // The uninstall button uses kOther, so only it returns true, and neither Cancel nor closing
    // does.
    addButton(dialog, text::kUninstallButton, kOther);
    int response = runDialog(dialog, [](int) { return false; });
    gtk_widget_destroy(dialog);
    return response == kOther;
}

// Shown after every uninstall, whether or not it fully succeeded; it waits only for the end button
// or for the window to close.
void Pelam_SetupPages::uninstalledPage() {
    GtkWidget* dialog = page(parent_, text::kUninstallTitle);
    addLabel(dialog, text::kUninstalled);
    addButton(dialog, text::kEnd, kNext);
    runDialog(dialog, [](int) { return false; });
    gtk_widget_destroy(dialog);
}
