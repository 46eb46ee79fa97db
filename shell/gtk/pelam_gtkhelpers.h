// Small helpers of the window's views: texts from Windows-1250 to the UTF-8
// of GTK, menu labels with their access keys, centring a dialog over its
// parent, opening a file or address in the desktop's default application or
// a PDF file in a program that shows it, and handing work to the GTK thread. GTK thread only, but for runOnGtkThread.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>

// A Windows-1250 text as UTF-8.
std::string toUtf8(std::string_view cp1250);
// A Windows-1250 label with "&" before its access key as a GTK mnemonic
// label ("_" before the key, a literal "_" doubled, "&&" a literal "&").
std::string mnemonicLabel(std::string_view cp1250);
// Places the window centred over its parent, keeping its size; the window
// stays above the parent.
void centreWindow(GtkWindow* window, GtkWindow* parent);
// A modal dialog over the parent with the Windows-1250 title, its content
// area bordered and spaced for a column of controls; not shown yet.
GtkWidget* newModalDialog(GtkWindow* parent, const char* cp1250Title);
// Makes the window at least wide enough that the title bar shows its whole
// title.
void fitTitle(GtkWindow* window);
// Shows the dialog and runs it until a response that is not one of the
// dialog's own actions; each own action runs act(response), which returns
// true to keep the dialog open. Returns the response that ended it.
template <typename Act>
int runDialog(GtkWidget* dialog, Act act) {
    gtk_widget_show_all(dialog);
    for (;;) {
        int response = gtk_dialog_run(GTK_DIALOG(dialog));
        if (!act(response)) return response;
    }
}
// Runs work once on the GTK main thread; callable from any thread. Work that
// needs an object must check that the object still exists when it runs.
void runOnGtkThread(std::function<void()> work);
// Opens an address (or a file given by its absolute path) in the desktop's
// default application for it, without waiting for the desktop; onFailure
// gets the reason, later, from the main loop, when none could be started.
void openInDefaultApplication(const std::string& addressOrPath, GtkWindow* parent,
                              std::function<void(const std::string&)> onFailure);
// Opens a PDF file (its absolute path) in a program of this desktop that
// shows PDF files (Pelam_Manual::chooseViewer over the default program for
// the type and the others offered for it). False, starting nothing, when
// there is none; onFailure as for openInDefaultApplication.
bool openPdfFile(const std::string& path, GtkWindow* parent, std::function<void(const std::string&)> onFailure);
