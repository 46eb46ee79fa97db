// Pelam_SetupWizard: the decisions of the installer's windows without the
// windows: which road the program takes, what the pages propose, the check
// of the chosen folder and what the last pages store. The views in gtk/ show
// the pages and call these.
#pragma once

#include <string>

#include "pelam_setupplaces.h"

class R_A_Registry;
class R_A_SetupIni;
class R_A_UiHost;
class R_SetupFileList;

class Pelam_SetupWizard {
public:
    enum class Road { Uninstall, AlreadyInstalled, Install };
    // The outcome of the folder page's OK: stay on the page, go on, or end
    // the installer.
    enum class FolderCheck { Stay, Accept, Cancel };

    // Uninstall when the program's folder holds a readable "setup.ins" (then
    // in list, which must be empty); already installed when an entry for
    // uninstalling exists in a folder of menu entries; else install.
    static Road chooseRoad(const Pelam_SetupPlaces& places, R_SetupFileList& list);

    // The folder offered: "~/.local/opt/" for one user, "/opt/" for all
    // users, followed by "default-path".
    static std::string proposedFolder(const R_A_SetupIni& ini, const Pelam_SetupPlaces& places, bool forAllUsers);
    // True when this user may install for all users: the machine-wide
    // folders of programs and menu entries can be written.
    static bool canInstallForAllUsers(const Pelam_SetupPlaces& places);
    // The folder page's OK on the text of its field: two characters or fewer
    // stay; a missing folder is created after asking (No stays); the folder
    // must take a test file "test.dat", else the box asks whether to end the
    // installer (Yes ends it, No stays).
    static FolderCheck checkFolder(const std::string& folder, R_A_UiHost& host);
    // The database page's start value: the documents folder and
    // "database-name".
    static std::string defaultDatabase(const R_A_SetupIni& ini, const std::string& documentsDir);
    // The finish page's OK: "update-allow" 1 or 0.
    static void storeUpdateChoice(R_A_Registry& store, bool allowUpdates);
    // Whether the program to install names its update server: the settings
    // file beside it on the medium ("shortcut-target" with the extension
    // "ini", in programDir) sets "home-page-url". Without one the program
    // asks a placeholder address, so automatic updates are not offered.
    static bool updateAddressSet(const R_A_SetupIni& ini, const std::string& programDir);
    // The command that the already-installed dialog runs: the stored "exe".
    static std::string installedProgram(const R_A_Registry& store);
};
