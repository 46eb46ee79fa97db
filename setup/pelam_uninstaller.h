// Pelam_Uninstaller: the removal of an installation by the copy of setup
// that lies in it, from the list "setup.ins" beside it. Only recorded paths
// are removed, and of those only the ones inside the installation folder
// (reached without leaving it through a link) and the recorded desktop
// entries (".desktop" files, not folders, in the folders of menu entries or
// the desktop) and file-type packages (".xml" in the "mime/packages" folder
// beside a folder of menu entries); anything else the list names is refused
// and reported. The proband database is never listed and stays, as do the
// settings; the updater's downloads of the user who uninstalls (the places'
// download cache) go.
#pragma once

#include <string>

#include "pelam_installer.h"

class R_A_Registry;
class R_SetupFileList;

class Pelam_Uninstaller {
public:
    // Removes the list's items in order (a directory with rmdir, so only
    // once its files are gone) and the files of the download cache with its
    // folder, marks the store as not installed ("exe" empty, "is-installed"
    // 0), deletes ownFile when it lies in the installation folder and then
    // the folder itself when it is empty.
    static Pelam_SetupOutcome uninstall(const std::string& installDir, const R_SetupFileList& list,
                                        const std::string& ownFile, const Pelam_SetupPlaces& places,
                                        R_A_Registry& store);

    // Whether the uninstaller may remove target: a path that, every link
    // along it resolved, lies inside installDir (r_resolvedpath.h); or a ".desktop" file
    // (not a folder) inside one of the places' folders of menu entries or
    // the desktop, or a ".xml" file inside their file-type packages folder,
    // in the same sense.
    static bool mayRemove(const std::string& installDir, const std::string& target, const Pelam_SetupPlaces& places);
};
