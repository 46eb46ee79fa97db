// Pelam_ChooserFolder: the folder that the main window's file and folder
// choosers open in, never the working directory (after a start from the
// source tree, that tree). A chooser opens in the folder that its dialog's
// field names, where that exists; else in the folder last chosen in any
// chooser of this run; else in the database's folder; else in the
// documents folder. One object serves the window's dialogs for the run
// (chosen records each choice). GTK thread only.
#pragma once

#include <string>

class Pelam_ChooserFolder {
public:
    // databasePath: the user's database file, whose folder comes first.
    explicit Pelam_ChooserFolder(const std::string& databasePath);

    // The folder to open in, with its separator. shown is the path that the
    // dialog's field holds (empty: none): itself when it is a folder, else
    // its folder. A folder that does not exist (any more) is passed over.
    std::string startFolder(const std::string& shown = std::string()) const;
    // Records what a chooser gave: a folder as it is, a file (which need not
    // exist yet) by its folder. A path whose folder does not exist, or an
    // empty one, changes nothing.
    void chosen(const std::string& path);

private:
    std::string databaseDir_;
    std::string last_;
};
