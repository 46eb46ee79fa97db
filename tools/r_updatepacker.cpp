// The update packer (see r_updatepacker.h).
#include "r_updatepacker.h"

#include "r_binaryobjectlist.h"
#include "r_pathutil.h"

// Splits at the first '=', so "a=b=c" gives source "a" and name "b=c"; an argument without '=' is
// both the source and the name.
R_PackEntry packEntryOf(const std::string& argument) {
    size_t eq = argument.find('=');
    if (eq == std::string::npos) return {argument, argument};
    return {argument.substr(0, eq), argument.substr(eq + 1)};
}

bool writeUpdatePackage(const std::string& output, const std::string& title, const std::vector<R_PackEntry>& entries,
                        std::string& error) {
    R_BinaryObjectList package;
    package.setName(title);
    // Entries are checked and added in order, and the first bad name or unreadable source returns
    // before anything is written.
    for (const R_PackEntry& entry : entries) {
        if (!isSafeRelativeName(entry.name)) {
            error = "name not allowed in a package (absolute, \"..\" or backslash): " + entry.name;
            return false;
        }
        if (!package.addFile(entry.source, entry.name)) {
            error = "can not pack " + entry.source + " (missing, empty or unreadable)";
            return false;
        }
    }
    // Written only after every entry was added.
    if (!package.writeFile(output)) {
        error = "can not write " + output;
        return false;
    }
    return true;
}
