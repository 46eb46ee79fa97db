// The installer's folders on this machine (see pelam_setupplaces.h).
#include "pelam_setupplaces.h"

#include <cstdlib>

#include "r_downloader.h"
#include "r_pathutil.h"
#include "r_platformpaths.h"

Pelam_SetupPlaces Pelam_SetupPlaces::ofThisMachine() {
    Pelam_SetupPlaces places;
    std::string name;
    getModulePath(places.programDir, name);
    places.programFile = places.programDir + name;
    const char* home = std::getenv("HOME");
    places.home = home && *home ? home : "/";
    addBackslash(places.home);
    places.userApplications = getFolderPath(R_Folder::Applications);
    places.commonApplications = "/usr/share/applications/";
    // Without a desktop folder of its own the user gets no desktop shortcut
    // (the home folder is no desktop).
    places.desktop = getFolderPath(R_Folder::Desktop);
    if (places.desktop == places.home) places.desktop.clear();
    places.downloadCache = R_Downloader::defaultCacheDir();
    return places;
}
