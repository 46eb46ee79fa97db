// The small dialogs of the main window's commands (see pelam_gtkdialogs.h).
#include "pelam_gtkdialogs.h"

#include "pelam_gtkhelpers.h"
#include "pelam_strings.h"

namespace {

// Dialog ids of the buttons that have no stock response.
constexpr int kHomePageButton = 1005;
constexpr int kAskServerButton = 1059;
constexpr int kInstallNowButton = 1077;
constexpr int kCheckNowButton = 1067;

// Each small dialog here is also made non-resizable, on top of newModalDialog's modal, centred
// setup and the minimum width that fitTitle set there from the title.
GtkWidget* newDialog(GtkWindow* parent, const char* title) {
    GtkWidget* dialog = newModalDialog(parent, title);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    return dialog;
}

// The text arrives in Windows-1250 and is converted for GTK; wrapping at about 50 characters stops
// a long text from stretching the non-resizable box into one wide line.
void addLabel(GtkWidget* dialog, const char* cp1250) {
    GtkWidget* label = gtk_label_new(toUtf8(cp1250).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label, FALSE, FALSE, 0);
}

}  // namespace

void ShowAboutDialog(GtkWindow* parent, int version, const char* homePageUrl,
                     const std::function<void(const std::string&)>& open) {
    GtkWidget* dialog = newDialog(parent, pelam_strings::kAboutTitle);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    addLabel(dialog, pelam_strings::kAboutText);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new(toUtf8(pelam_strings::kAboutVersion).c_str()), FALSE, FALSE, 0);
    GtkWidget* number = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(number), std::to_string(version).c_str());
    gtk_editable_set_editable(GTK_EDITABLE(number), FALSE);
    gtk_entry_set_activates_default(GTK_ENTRY(number), TRUE);
    gtk_box_pack_start(GTK_BOX(row), number, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(area), row, FALSE, FALSE, 0);

    // A null address is treated like an empty one, so in both cases the home page button is left
    // out.
    std::string homePage = homePageUrl ? homePageUrl : "";
    if (!homePage.empty()) {
        GtkWidget* link = gtk_button_new_with_label(toUtf8(homePage).c_str());
        gtk_box_pack_start(GTK_BOX(area), link, FALSE, FALSE, 0);
        // The unary plus turns the captureless lambda into a plain function pointer, which
        // G_CALLBACK needs. The click answers with kHomePageButton instead of closing, so the loop
        // below can open the page and run the box again.
        g_signal_connect(link, "clicked", G_CALLBACK(+[](GtkButton*, gpointer about) {
                             gtk_dialog_response(GTK_DIALOG(about), kHomePageButton);
                         }),
                         dialog);
    }
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), pelam_strings::kButtonOk, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    // Enter closes the box: OK has the focus, not the home page's button.
    gtk_widget_grab_focus(ok);
    // The home page opens and the box stays; OK, Enter, Esc or the close box end it.
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == kHomePageButton) open(homePage);
    gtk_widget_destroy(dialog);
}

// Only Cancel is active, because Ask and OK are disabled below. The response is ignored, since
// Cancel, Esc and the close box all just close the box.
void ShowInternetDataDialog(GtkWindow* parent) {
    GtkWidget* dialog = newDialog(parent, pelam_strings::kInternetDataTitle);
    addLabel(dialog, pelam_strings::kInternetDataText);
    GtkWidget* ask =
        gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(pelam_strings::kInternetDataAsk).c_str(), kAskServerButton);
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), pelam_strings::kButtonOk, GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(pelam_strings::kButtonCancel).c_str(), GTK_RESPONSE_CANCEL);
    gtk_widget_set_sensitive(ask, FALSE);
    gtk_widget_set_sensitive(ok, FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    gtk_widget_show_all(dialog);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// Any response other than kInstallNowButton counts as declining the offer, including OK, Esc and
// the close box.
bool ShowInstallationOffer(GtkWindow* parent) {
    GtkWidget* dialog = newDialog(parent, pelam_strings::kProgramTitle);
    addLabel(dialog, pelam_strings::kInstallOfferText);
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(pelam_strings::kInstallNow).c_str(), kInstallNowButton);
    gtk_dialog_add_button(GTK_DIALOG(dialog), pelam_strings::kButtonOk, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    bool install = gtk_dialog_run(GTK_DIALOG(dialog)) == kInstallNowButton;
    gtk_widget_destroy(dialog);
    return install;
}

UpdateSettingsChoice ShowUpdateSettingsDialog(GtkWindow* parent, bool allow,
                                              const std::function<bool(GtkWindow* dialog)>& checkNow) {
    GtkWidget* dialog = newDialog(parent, pelam_strings::kUpdateSettingsTitle);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    GtkWidget* box = gtk_check_button_new_with_label(toUtf8(pelam_strings::kUpdateAllow).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), allow);
    gtk_box_pack_start(GTK_BOX(area), box, FALSE, FALSE, 0);
    GtkWidget* check = gtk_button_new_with_mnemonic(mnemonicLabel(pelam_strings::kUpdateCheckNow).c_str());
    gtk_box_pack_start(GTK_BOX(area), check, FALSE, FALSE, 0);
    g_signal_connect(check, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                         gtk_dialog_response(GTK_DIALOG(d), kCheckNowButton);
                     }),
                     dialog);
    gtk_dialog_add_button(GTK_DIALOG(dialog), pelam_strings::kButtonOk, GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(dialog), toUtf8(pelam_strings::kButtonCancel).c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    // The choice starts with every flag false, so Cancel, Esc or the close box return nothing to
    // store and no update.
    UpdateSettingsChoice choice;
    for (;;) {
        int response = gtk_dialog_run(GTK_DIALOG(dialog));
        if (response == kCheckNowButton) {
            // The whole dialog is insensitive while checkNow runs, so its buttons cannot be
            // pressed again during the check. It is made sensitive again before the result is
            // looked at.
            gtk_widget_set_sensitive(dialog, FALSE);
            bool run = checkNow(GTK_WINDOW(dialog));
            gtk_widget_set_sensitive(dialog, TRUE);
            // A check that does not ask for the update returns to gtk_dialog_run, and the box
            // stays as the user left it. When it does ask, the dialog ends with runUpdate set but
            // store left false, so the box's state is not stored.
            if (!run) continue;
            choice.runUpdate = true;
            break;
        }
        // Only OK reads the check box; any other response leaves store and allow false.
        if (response == GTK_RESPONSE_OK) {
            choice.store = true;
            choice.allow = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box));
        }
        break;
    }
    gtk_widget_destroy(dialog);
    return choice;
}
