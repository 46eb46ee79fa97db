// The installer's decisions (see pelam_setupwizard.h).
#include "pelam_setupwizard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pelam_installer.h"
#include "pelam_setupstrings.h"
#include "r_a_registry.h"
#include "r_a_setupfile.h"
#include "r_a_setupini.h"
#include "r_a_uihost.h"
#include "r_pathutil.h"
#include "r_setupfilelist.h"

// The order matters: a readable list beside the running program wins over the menu entries, so a
// copy run from an installation uninstalls even while its entry for uninstalling exists.
Pelam_SetupWizard::Road Pelam_SetupWizard::chooseRoad(const Pelam_SetupPlaces& places, R_SetupFileList& list) {
    if (list.read(places.programDir + R_SetupFileList::kFileName)) return Road::Uninstall;
    // The user's folder is tried before the machine-wide one; an empty place is skipped.
    for (const std::string* folder : {&places.userApplications, &places.commonApplications}) {
        if (!folder->empty() && fileExists(Pelam_Installer::uninstallEntryIn(*folder))) return Road::AlreadyInstalled;
    }
    return Road::Install;
}

std::string Pelam_SetupWizard::proposedFolder(const R_A_SetupIni& ini, const Pelam_SetupPlaces& places,
                                              bool forAllUsers) {
    // Example: home "/home/u/" and no "default-path" give "/home/u/.local/opt/Tarn_2002", with no
    // trailing separator.
    std::string base = forAllUsers ? std::string("/opt/") : places.home + ".local/opt/";
    return base + ini.get("default-path", "Tarn_2002");
}

// access checks the real user's rights, and /opt itself must be writable, not only present.
bool Pelam_SetupWizard::canInstallForAllUsers(const Pelam_SetupPlaces& places) {
    return ::access("/opt", W_OK) == 0 && !places.commonApplications.empty() &&
           ::access(places.commonApplications.c_str(), W_OK) == 0;
}

Pelam_SetupWizard::FolderCheck Pelam_SetupWizard::checkFolder(const std::string& folder, R_A_UiHost& host) {
    // An empty or near-empty field never counts as a folder; "/" stays on the page.
    if (folder.size() <= 2) return FolderCheck::Stay;
    if (!folderExists(folder)) {
        if (host.messageBox(pelam_setup::kString3, pelam_setup::kString2, R_A_UiHost::Buttons::YesNo,
                            R_A_UiHost::Icon::Question, R_A_UiHost::Answer::Yes) != R_A_UiHost::Answer::Yes)
            return FolderCheck::Stay;
        std::error_code ec;
        // A failure is not reported here: the write test below then fails, and the box asking
        // whether to end the installer appears.
        std::filesystem::create_directories(folder, ec);
    }
    std::string test = folder;
    addBackslash(test);
    test += "test.dat";
    bool writable = false;
    // Both close and remove must succeed. remove runs even after a failed close, so the test file
    // is not left behind.
    if (std::FILE* f = std::fopen(test.c_str(), "wb")) {
        writable = std::fclose(f) == 0;
        writable = std::remove(test.c_str()) == 0 && writable;
    }
    if (writable) return FolderCheck::Accept;
    return host.messageBox(pelam_setup::kString5, pelam_setup::kString2, R_A_UiHost::Buttons::YesNo,
                           R_A_UiHost::Icon::Error, R_A_UiHost::Answer::No) == R_A_UiHost::Answer::Yes
               ? FolderCheck::Cancel
               : FolderCheck::Stay;
}

std::string Pelam_SetupWizard::defaultDatabase(const R_A_SetupIni& ini, const std::string& documentsDir) {
    std::string dir = documentsDir;
    addBackslash(dir);
    // Example: "/home/u/Documents" gets its separator, giving
    // "/home/u/Documents/JOV2005_Probandi.xml" when "database-name" is absent.
    return dir + ini.get("database-name", "JOV2005_Probandi.xml");
}

void Pelam_SetupWizard::storeUpdateChoice(R_A_Registry& store, bool allowUpdates) {
    store.setString("update-allow", allowUpdates ? "1" : "0");
}

bool Pelam_SetupWizard::updateAddressSet(const R_A_SetupIni& ini, const std::string& programDir) {
    std::string program = ini.get("shortcut-target", "");
    // Without a program to run there is no settings file to look in.
    if (program.empty()) return false;
    std::string settingsFile = programDir;
    addBackslash(settingsFile);
    settingsFile += program;
    setExtension(settingsFile, "ini");
    R_A_SetupFile settings(settingsFile);
    const char* address = settings.getString(R_A_SetupFile::findStringKey("home-page-url"), nullptr);
    // A missing key gives nullptr; an empty value also counts as unset.
    return address && *address;
}

std::string Pelam_SetupWizard::installedProgram(const R_A_Registry& store) {
    // Empty when no "exe" is stored, and also after an uninstall, which writes it empty.
    return store.getStringDefault("exe", "");
}
