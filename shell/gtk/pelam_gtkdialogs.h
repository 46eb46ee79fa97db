// The small dialogs of the main window's commands: the about box (102), the
// dialog of proband data from the internet (122), which cannot do anything
// but close, the update settings (124) and the installation offer (126). GTK thread only; each runs
// modally over its parent and returns when it closes.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

// The about box: the program's name, the version number and, when there is a
// home page, a button showing its address that opens it.
void ShowAboutDialog(GtkWindow* parent, int version, const char* homePageUrl,
                     const std::function<void(const std::string&)>& open);
// Proband data from the internet: the function is not available, so only
// "Zruš" acts; "OK" and "Zeptej se serveru" are disabled.
void ShowInternetDataDialog(GtkWindow* parent);
// The update settings (dialog 124): the check box "update-allow" shows
// allow; "Zkontrolovat aktualizace na internetu teď" calls checkNow with the
// dialog (its buttons disabled meanwhile), which returns true when the update
// is to run: the dialog then closes at once. The result says whether OK
// stored the box (allow then holds its state) and whether the update runs.
struct UpdateSettingsChoice {
    bool store = false;
    bool allow = false;
    bool runUpdate = false;
};
UpdateSettingsChoice ShowUpdateSettingsDialog(GtkWindow* parent, bool allow,
                                              const std::function<bool(GtkWindow* dialog)>& checkNow);
// The offer at the first run: true when the user chose "Instaluj teď!".
bool ShowInstallationOffer(GtkWindow* parent);
