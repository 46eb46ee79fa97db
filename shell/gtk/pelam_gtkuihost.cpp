// The user-interface host of the windowed program (see pelam_gtkuihost.h).
#include "pelam_gtkuihost.h"

#include <string>

#include "pelam_gtkhelpers.h"
#include "pelam_strings.h"

namespace {

// Icon::None, and any value outside the enum, gives GTK_MESSAGE_OTHER: a box with no type icon.
GtkMessageType messageType(R_A_UiHost::Icon icon) {
    switch (icon) {
        case R_A_UiHost::Icon::Information: return GTK_MESSAGE_INFO;
        case R_A_UiHost::Icon::Question: return GTK_MESSAGE_QUESTION;
        case R_A_UiHost::Icon::Warning: return GTK_MESSAGE_WARNING;
        case R_A_UiHost::Icon::Error: return GTK_MESSAGE_ERROR;
        case R_A_UiHost::Icon::None: break;
    }
    return GTK_MESSAGE_OTHER;
}

// Each answer becomes the GTK response its button carries, so messageBox can map the response from
// gtk_dialog_run back to the same answer. A value outside the enum falls back to OK.
int responseOf(R_A_UiHost::Answer answer) {
    switch (answer) {
        case R_A_UiHost::Answer::Ok: return GTK_RESPONSE_OK;
        case R_A_UiHost::Answer::Cancel: return GTK_RESPONSE_CANCEL;
        case R_A_UiHost::Answer::Yes: return GTK_RESPONSE_YES;
        case R_A_UiHost::Answer::No: return GTK_RESPONSE_NO;
    }
    return GTK_RESPONSE_OK;
}

// The text without the CR of its CR LF line ends.
std::string plainLines(std::string_view text) {
    // A CR is dropped only when an LF follows it. "a\r\nb" becomes "a\nb", while a lone CR, as in
    // "a\rb" or a CR at the very end, is kept.
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain.push_back(text[i]);
    return plain;
}

}  // namespace

R_A_UiHost::Answer Pelam_GtkUiHost::messageBox(std::string_view text, std::string_view title, Buttons buttons,
                                               Icon icon, Answer def) {
    // The text is converted once with toUtf8 and passed through "%s", so a percent sign in it is
    // shown as it stands and not read as a format.
    std::string message = toUtf8(text);
    GtkWidget* box = gtk_message_dialog_new(mainWindow_, GTK_DIALOG_MODAL, messageType(icon), GTK_BUTTONS_NONE,
                                            "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), toUtf8(title).c_str());
    // Each button gets the response of its answer, which the switch after gtk_dialog_run turns
    // back into that answer.
    auto add = [box](Answer answer, const char* label) {
        gtk_dialog_add_button(GTK_DIALOG(box), label, responseOf(answer));
    };
    // The answer that closing the box without a button gives.
    Answer closed = Answer::Ok;
    // Each case sets which buttons appear and what closing the box answers. For example, YesNo
    // adds Ano and Ne and makes closing answer No; plain Ok leaves closing at Ok.
    switch (buttons) {
        case Buttons::Ok: add(Answer::Ok, "_OK"); break;
        case Buttons::OkCancel:
            add(Answer::Ok, "_OK");
            add(Answer::Cancel, "_Zru\xC5\xA1it");
            closed = Answer::Cancel;
            break;
        case Buttons::YesNo:
            add(Answer::Yes, "_Ano");
            add(Answer::No, "_Ne");
            closed = Answer::No;
            break;
        case Buttons::YesNoCancel:
            add(Answer::Yes, "_Ano");
            add(Answer::No, "_Ne");
            add(Answer::Cancel, "_Zru\xC5\xA1it");
            closed = Answer::Cancel;
            break;
    }
    // The default response marks the button that Enter activates; def is expected to be one of the
    // answers added above.
    gtk_dialog_set_default_response(GTK_DIALOG(box), responseOf(def));
    centreWindow(GTK_WINDOW(box), mainWindow_);
    // gtk_dialog_run waits in a nested main loop until a button or the window's close ends the
    // box. The box is destroyed before its response is mapped.
    int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    switch (response) {
        case GTK_RESPONSE_OK: return Answer::Ok;
        case GTK_RESPONSE_CANCEL: return Answer::Cancel;
        case GTK_RESPONSE_YES: return Answer::Yes;
        case GTK_RESPONSE_NO: return Answer::No;
        // Any other response, such as the one from closing the window itself, gives the answer
        // chosen with the buttons above.
        default: return closed;
    }
}

void Pelam_GtkUiHost::showLogBox(std::string_view title, std::string_view text) {
    // The caption is always the program's title; the title argument goes into the read-only line
    // below instead.
    GtkWidget* box = gtk_dialog_new_with_buttons(pelam_strings::kProgramTitle, mainWindow_, GTK_DIALOG_MODAL,
                                                 pelam_strings::kButtonOk, GTK_RESPONSE_OK, nullptr);
    // This is the starting size; the scrolled field takes all height the title line leaves.
    gtk_window_set_default_size(GTK_WINDOW(box), 560, 300);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(box));
    gtk_container_set_border_width(GTK_CONTAINER(area), 8);
    gtk_box_set_spacing(GTK_BOX(area), 6);

    GtkWidget* titleLine = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(titleLine), toUtf8(title).c_str());
    // The line is not editable, but its text can still be selected and copied.
    gtk_editable_set_editable(GTK_EDITABLE(titleLine), FALSE);
    gtk_box_pack_start(GTK_BOX(area), titleLine, FALSE, FALSE, 0);

    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // The vertical bar always shows and the horizontal one only when needed, which wrapping makes
    // rare.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    GtkWidget* field = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(field), FALSE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(field), TRUE);
    // Long lines (paths, messages) wrap within the box's width.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(field), GTK_WRAP_WORD_CHAR);
    // CRs are removed before the conversion, so each CR LF shows as a single line break.
    std::string lines = toUtf8(plainLines(text));
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(field)), lines.c_str(), -1);
    gtk_container_add(GTK_CONTAINER(scroller), field);
    gtk_box_pack_start(GTK_BOX(area), scroller, TRUE, TRUE, 0);

    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    centreWindow(GTK_WINDOW(box), mainWindow_);
    // The content widgets are created hidden, so show_all is needed. The response is ignored
    // because OK and closing end the box alike.
    gtk_widget_show_all(box);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}
