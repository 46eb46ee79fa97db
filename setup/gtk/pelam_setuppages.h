// Pelam_SetupPages: the installer's dialogs as thin GTK views, each run
// modally over the installer's window and returning what the user chose.
// The decisions behind them are Pelam_SetupWizard's; the copying page runs
// Pelam_Installer. Texts are the installer's Windows-1250 texts, converted
// at this edge. GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "pelam_installer.h"
#include "pelam_setupplaces.h"

class R_A_Registry;
class R_A_SetupIni;
class R_A_UiHost;

class Pelam_SetupPages {
public:
    // What the folder page chose; cancelled ends the installer.
    struct FolderChoice {
        bool cancelled = true;
        bool changeDatabase = false;
        Pelam_InstallChoice choice;
    };
    // What the finish page and the already-installed dialog chose.
    struct RunChoice {
        bool run = false;
        std::string command;
    };

    Pelam_SetupPages(GtkWindow* parent, R_A_UiHost& host) : parent_(parent), host_(host) {}

    // The folder page: the proposed folder (one user, or all users when
    // that check box is set and may be set), the desktop shortcut (where the
    // user has a desktop folder), the database choice. Cancel asks whether to end the installation.
    FolderChoice folderPage(const R_A_SetupIni& ini, const Pelam_SetupPlaces& places);
    // The database page; false when cancelled (the installer ends).
    bool databasePage(const R_A_SetupIni& ini, const std::string& documentsDir, std::string& database);
    // The licence page: "Další >>" only while the terms are accepted; false
    // when the installation was cancelled.
    bool licencePage(const R_A_SetupIni& ini);
    // The copying page: runs the installation half a second after it
    // shows; a failure is shown with every failed item. True when the
    // installation succeeded and "Další >>" was pressed.
    bool copyingPage(const R_A_SetupIni& ini, const Pelam_SetupPlaces& places, const Pelam_InstallChoice& choice,
                     R_A_Registry& store);
    // The finish page: stores the update choice, which is offered (and
    // starts ticked) only when updatesOffered; the program to run.
    RunChoice finishPage(R_A_Registry& store, const std::string& command, bool updatesOffered);
    // "Already installed": runs the stored program when asked.
    RunChoice alreadyInstalledPage(const R_A_Registry& store);
    // The uninstallation's question; true for "Odstraň program!". From here
    // the window and the dialogs bear the uninstallation's title.
    bool uninstallQuestion();
    // The uninstallation's end.
    void uninstalledPage();
    // Asks whether to end the installation; true for "ANO".
    bool confirmAbort();

private:
    GtkWindow* parent_;
    R_A_UiHost& host_;
};
