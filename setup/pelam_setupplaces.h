// Pelam_SetupPlaces: the folders the installer works with, gathered once so
// that tests can point every one of them into a temporary folder. Each
// folder ends with a separator.
#pragma once

#include <string>

struct Pelam_SetupPlaces {
    std::string programDir;          // the running setup's folder (the medium, or the installation)
    std::string programFile;         // the running setup's own file
    std::string home;                // the user's home folder
    std::string userApplications;    // the user's folder of menu entries
    std::string commonApplications;  // the machine-wide folder of menu entries
    std::string desktop;             // the user's desktop folder; empty when there is none
    std::string downloadCache;       // the updater's downloads of this user (R_Downloader's cache)

    // The places of this machine: the program from /proc/self/exe, the user's
    // folders from HOME and the XDG variables.
    static Pelam_SetupPlaces ofThisMachine();
};
