// Pelam_Installer: the copying of the installation (the work behind the
// wizard's copying page), without any window. It copies the items of
// "files" from the medium, writes the menu entry, the desktop shortcut and
// the entry for uninstalling, copies the running setup into the
// installation, records everything in "setup.ins" and the settings store.
// Where setup.ini names them, it also installs "open-entry", a desktop
// entry that opens proband files with the launcher (its Exec program put
// into the installation folder), registered as a handler of their type,
// and "mime-types", that file type. The entries carry the program's icon
// "shortcut-icon" ("uninstall-icon" for the entry for uninstalling); a
// file name with an extension names a file of the installation folder.
// All of it is one change, made all or nothing (Pelam_InstallPlan): every
// target is checked before anything is written, every file (the entries and
// "setup.ins" too) is written beside its target and all are put in place
// together, and "exe", "is-installed" and "database" are written to the
// store last. A failure at any step leaves the files, the entries, the
// store and the folders as they were before the run. The desktop's caches
// of file types and handlers are rebuilt only after a whole installation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pelam_setupplaces.h"

class R_A_Registry;
class R_A_SetupIni;
class R_SetupFileList;

// What the wizard's pages chose.
struct Pelam_InstallChoice {
    std::string installDir;
    bool desktopShortcut = true;
    bool forAllUsers = false;
    std::string databasePath;  // empty: the program's default
};

// The outcome of an installation or uninstallation: every failure as a line.
struct Pelam_SetupOutcome {
    std::vector<std::string> failures;
    bool ok() const { return failures.empty(); }
    // The heading and the failures, one per line (CR LF between lines).
    std::string report(const char* heading) const;
    // Writes the setting to the store; a write that failed is a failure.
    void store(R_A_Registry& registry, const char* name, const std::string& value);
};

class Pelam_Installer {
public:
    static constexpr const char* kIniFile = "setup.ini";
    static constexpr const char* kUninstallEntry = "Tarn2002_v_1_1_uninstall";
    static constexpr const char* kDesktopExtension = ".desktop";
    static constexpr const char* kRegistryKey = "j2002";
    // The desktop's cache of file-type handlers in a folder of menu entries.
    static constexpr const char* kHandlerCache = "mimeinfo.cache";

    // position from 0 to range; current: the source file being copied, or empty.
    using Progress = std::function<void(int position, int range, const std::string& current)>;

    // Step one of the copying: the pairs (source on the medium, target in
    // installDir) of "files", split at TAB, CR, LF, blank, ',' and ';'. An
    // item ending with '/' or '\' is a directory: its files (names longer
    // than one character, not starting with '.', in name order) and then
    // ("/", the directory); subfolders are not copied. Items that could leave
    // the installation folder (by their name, or through a link already in
    // it: r_resolvedpath.h) and directories missing on the medium are
    // failures and are not listed.
    static void listFiles(const R_A_SetupIni& ini, const std::string& programDir, const std::string& installDir,
                          R_SetupFileList& list, std::vector<std::string>& failures);

    // The whole copying into choice.installDir (created when missing).
    static Pelam_SetupOutcome install(const R_A_SetupIni& ini, const Pelam_SetupPlaces& places,
                                      const Pelam_InstallChoice& choice, R_A_Registry& store,
                                      const Progress& progress);

    // The folder of the menu entries: the machine-wide one for all users
    // (when known), else the user's.
    static std::string applicationsFolder(const Pelam_SetupPlaces& places, bool forAllUsers);
    // The folder of file-type packages beside a folder of menu entries
    // ("<data>/applications/" gives "<data>/mime/packages/").
    static std::string mimePackagesFor(const std::string& applicationsDir);
    // Rebuilds the desktop's database of file types from the packages folder
    // (nothing happens where the tool is missing).
    static void updateMimeDatabase(const std::string& packagesDir);
    // Rebuilds the cache of file-type handlers of a folder of menu entries
    // (nothing happens where the tool is missing).
    static void updateDesktopDatabase(const std::string& applicationsDir);
    // The entry for uninstalling in a folder of menu entries.
    static std::string uninstallEntryIn(const std::string& applicationsDir);
};
