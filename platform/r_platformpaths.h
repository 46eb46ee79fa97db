// Where things are on this machine: the program's own file, the user's
// folders (from the XDG user directories), the machine-wide settings folder
// and the two settings-store fallback files. Tests redirect the machine-wide
// folder with PELAM_MACHINE_SETTINGS_DIR and the documents folder with
// PELAM_DOCUMENTS_DIR, so they never touch the real ones.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "r_a_keystore.h"

enum class R_Folder { Documents, Desktop, Applications };

// The running program's file, split as splitPath does; false (both empty)
// when /proc/self/exe cannot be read.
bool getModulePath(std::string& dir, std::string& name);
// A user folder with a trailing separator: the XDG user directory when it
// exists, else the home folder ("/" without one). Applications is the
// user's folder of desktop entries. Documents honours PELAM_DOCUMENTS_DIR.
std::string getFolderPath(R_Folder folder);
std::string getDocumentsDir();
// The folder that holds the machine-wide settings: PELAM_MACHINE_SETTINGS_DIR
// when set, else /etc.
std::string getMachineSettingsDir();
// The machine-wide key store of a product key.
std::unique_ptr<R_A_KeyStore> newMachineKeyStore(const std::string& productKey);
// The settings-store fallback of the main program and the installer:
// "jov2002_nastaveni.ini" in the documents folder.
std::string getUserFallbackFile();
// The settings-store fallback of the updater: "pelam2002.dat" beside it.
std::string getUpdaterFallbackFile();
// The system's temporary folder with a trailing separator: $TMPDIR when it
// names a folder, else /tmp.
std::string getSystemTempDir();
// Creates a new folder "<prefix><process id>-XXXXXX" with mode 0700 in the
// system's temporary folder, so that nobody else can read or plant files in
// it; its path with a trailing separator, or the empty text (errno kept) on
// failure.
std::string createPrivateTempDir(std::string_view prefix);
// Removes the folders that createPrivateTempDir made with this prefix for
// processes that no longer exist (runs that were killed): only this user's
// own folders, never through a link. Returns how many were removed.
int removeOrphanedTempDirs(std::string_view prefix);
// Files meant to go at the next restart go at once here; false when the file
// could not be deleted.
bool deleteOnReboot(const std::string& path);
