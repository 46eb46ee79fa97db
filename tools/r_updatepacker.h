// The update packer: writes an update package (a binary object list) from
// files, for the tests and for whoever publishes updates. Each file goes in
// under a name relative to the installation folder, which the updater joins
// to that folder; names that could leave it are refused here already.
#pragma once

#include <string>
#include <vector>

struct R_PackEntry {
    std::string source;  // the file to pack
    std::string name;    // its name in the package
};

// "SOURCE=NAME" gives both; a plain "SOURCE" is packed under its own path as
// given (so pack from the installation's folder).
R_PackEntry packEntryOf(const std::string& argument);

// Writes the package with the title and the entries in order. False with the
// reason in error (and no package written) when a name is not a safe relative
// name, a source is missing, empty or unreadable, or the output cannot be written.
bool writeUpdatePackage(const std::string& output, const std::string& title, const std::vector<R_PackEntry>& entries,
                        std::string& error);
