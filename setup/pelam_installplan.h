// Pelam_InstallPlan: everything one installation writes, made all or
// nothing. The folders it needs are made first; its files (copies from the
// medium and texts the installer makes: the menu entries, the record
// "setup.ins") are each staged beside their targets and put in place
// together (R_StagedFiles); then the settings store's values are written.
// A failure at any step takes everything back: the files put in place get
// their old files again, the store its previous values (a value that was
// not there is removed), and the folders made for the run are removed.
// Invariant: until carryOut, nothing outside memory changes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pelam_installer.h"
#include "r_stagedfiles.h"

class R_A_Registry;

class Pelam_InstallPlan {
public:
    // A folder to make (with its missing parents) before any file is written.
    void folder(const std::string& dir) { folders_.push_back(dir); }
    // A copy of the medium's file source to target; a target the plan
    // already writes keeps its first content (an item listed twice, or the
    // setup program listed as an item).
    void copy(const std::string& source, const std::string& target);
    // A file holding bytes with the mode; false when the plan already writes
    // target (two files of the installation would go there).
    bool text(const std::string& target, std::string bytes, unsigned mode);
    // A value of the settings store, written once every file is in place.
    void setting(const char* name, std::string value) { settings_.emplace_back(name, std::move(value)); }

    // Every target that cannot take a file (a folder, another kind of entry
    // there), each as a failure; nothing is changed.
    void check(std::vector<std::string>& failures) const;
    // Makes the folders, writes and puts every file in place and writes the
    // settings, position advancing once per file written; every failure is
    // added to failures, and then nothing of the plan is left.
    void carryOut(R_A_Registry& store, const Pelam_Installer::Progress& progress, int& position, int range,
                  Pelam_SetupOutcome& outcome);

private:
    // The new content of one file: a copy of the medium's file, or bytes.
    struct Content {
        std::string source;  // empty: bytes
        std::string bytes;
        unsigned mode = 0644;
    };
    // Stages every file; every failure is listed.
    void stageAll(const Pelam_Installer::Progress& progress, int& position, int range,
                  std::vector<std::string>& failures);
    // Writes the settings, keeping the previous values; false on a failure.
    bool writeSettings(R_A_Registry& store, Pelam_SetupOutcome& outcome);
    // Puts back the settings' previous values.
    void restoreSettings(R_A_Registry& store, Pelam_SetupOutcome& outcome);
    // Takes back the staged or placed files and the folders made.
    void takeBack(std::vector<std::string>& failures);

    struct Previous {
        std::string name;
        bool had = false;
        std::string value;
    };

    R_StagedFiles files_{"setup"};
    std::vector<Content> contents_;  // of each job of files_
    std::vector<std::string> folders_;
    std::vector<std::pair<std::string, std::string>> settings_;
    std::vector<Previous> previous_;  // of the settings written so far
    std::vector<std::string> madeFolders_;  // deepest last
};
