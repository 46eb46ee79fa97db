// Test support of the installer: a medium, a home with its folders of menu
// entries and desktop, and a settings store, all in one temporary folder.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "pelam_setupplaces.h"
#include "r_a_registry.h"
#include "r_filekeystore.h"
#include "r_processrunner.h"
#include "r_testtemp.h"

namespace fs = std::filesystem;

class SetupFixture {
public:
    SetupFixture() {
        for (const char* sub : {"medium", "home", "home/.local/share/applications", "home/Desktop", "usr-apps", "docs", "etc"})
            fs::create_directories(temp_.file(sub));
        places.programDir = temp_.file("medium/");
        places.programFile = temp_.file("medium/setup");
        places.home = temp_.file("home/");
        places.userApplications = temp_.file("home/.local/share/applications/");
        places.commonApplications = temp_.file("usr-apps/");
        places.desktop = temp_.file("home/Desktop/");
        places.downloadCache = temp_.file("home/.cache/pelam2002/");
        writeWholeFile(places.programFile, "setup program");
        ::chmod(places.programFile.c_str(), 0755);
        store = std::make_unique<R_A_Registry>(std::make_unique<R_FileKeyStore>(temp_.file("etc"), "j2002"),
                                               temp_.file("docs/jov2002_nastaveni.ini"));
    }

    std::string file(const std::string& name) const { return temp_.file(name); }
    // The folder that holds the medium, the home, the store and the installation.
    const std::string& root() const { return temp_.path(); }
    std::string installDir() const { return temp_.file("inst/"); }
    // Writes a file of the medium (its folders made as needed).
    void mediumFile(const std::string& name, const std::string& bytes) const {
        fs::create_directories(fs::path(places.programDir + name).parent_path());
        writeWholeFile(places.programDir + name, bytes);
    }
    // The stored value, or "<none>" when the store has none.
    std::string stored(const char* name) const {
        std::string value;
        return store->getString(name, value) ? value : std::string("<none>");
    }

    Pelam_SetupPlaces places;
    std::unique_ptr<R_A_Registry> store;

private:
    R_TestTempDir temp_;
};

// desktop-file-validate passes the file (its hints are allowed).
inline bool desktopFileValid(const std::string& file) {
    return R_ProcessRunner::runAndWait({"desktop-file-validate", file}).succeeded();
}
