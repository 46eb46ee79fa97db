// Where the file choosers open (see pelam_chooserfolder.h).
#include "pelam_chooserfolder.h"

#include "r_pathutil.h"
#include "r_platformpaths.h"

namespace {

// The folder a path stands for, with its separator: itself when it is a
// folder, else the folder it lies in; empty when that is no folder (or the
// path is empty).
std::string folderOf(const std::string& path) {
    if (path.empty()) return std::string();
    std::string dir = path, name;
    if (!folderExists(dir)) splitPath(path, dir, name);
    if (dir.empty() || !folderExists(dir)) return std::string();
    addBackslash(dir);
    return dir;
}

}  // namespace

Pelam_ChooserFolder::Pelam_ChooserFolder(const std::string& databasePath) {
    std::string name;
    splitPath(databasePath, databaseDir_, name);
}

std::string Pelam_ChooserFolder::startFolder(const std::string& shown) const {
    for (const std::string* candidate : {&shown, &last_, &databaseDir_}) {
        std::string folder = folderOf(*candidate);
        if (!folder.empty()) return folder;
    }
    return getDocumentsDir();
}

void Pelam_ChooserFolder::chosen(const std::string& path) {
    std::string folder = folderOf(path);
    if (!folder.empty()) last_ = folder;
}
