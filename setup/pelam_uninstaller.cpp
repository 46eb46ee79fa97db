// Removal of an installation (see pelam_uninstaller.h).
#include "pelam_uninstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "r_a_registry.h"
#include "r_pathutil.h"
#include "r_platformpaths.h"
#include "r_resolvedpath.h"
#include "r_setupfilelist.h"

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A recorded entry outside the installation: a ".desktop" file in a folder
// of menu entries or the desktop, or a ".xml" file-type package beside a
// folder of menu entries; a file, or a link that leads into the same folder
// (one that leads elsewhere is refused and reported), never a folder.
bool isDesktopEntry(const std::string& target, const Pelam_SetupPlaces& places) {
    bool placed = false;
    if (endsWith(target, Pelam_Installer::kDesktopExtension)) {
        for (const std::string* folder : {&places.userApplications, &places.commonApplications, &places.desktop})
            placed = placed || (!folder->empty() && isInsideFolder(*folder, target));
    } else if (endsWith(target, ".xml")) {
        for (const std::string* folder : {&places.userApplications, &places.commonApplications})
            placed = placed || (!folder->empty() && isInsideFolder(Pelam_Installer::mimePackagesFor(*folder), target));
    }
    struct stat st {};
    return placed && (::lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode));
}

// The updater's downloads: the files and links directly in the cache folder,
// then the folder. The folder holds nothing else of ours; anything else in
// it stays, and so does the folder then.
void removeDownloadCache(const std::string& cache, std::vector<std::string>& failures) {
    if (cache.empty()) return;
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(cache, ec)) {
        struct stat st {};
        const std::string path = entry.path().string();
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) failures.push_back(path + ": " + std::strerror(errno));
    }
    std::string folder = cache;
    while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
    ::rmdir(folder.c_str());
}

}  // namespace

bool Pelam_Uninstaller::mayRemove(const std::string& installDir, const std::string& target,
                                  const Pelam_SetupPlaces& places) {
    return isInsideFolder(installDir, target) || isDesktopEntry(target, places);
}

Pelam_SetupOutcome Pelam_Uninstaller::uninstall(const std::string& installDir, const R_SetupFileList& list,
                                                const std::string& ownFile, const Pelam_SetupPlaces& places,
                                                R_A_Registry& store) {
    Pelam_SetupOutcome outcome;
    // Folders of menu entries whose cache of file-type handlers is rebuilt.
    std::vector<std::string> entryFolders;
    for (int i = 0; i < list.getCount(); ++i) {
        const std::string& target = list.getTarget(i);
        if (!mayRemove(installDir, target, places)) {
            outcome.failures.push_back(target + ": outside the installation, left alone");
            continue;
        }
        bool directory = list.getSource(i) == R_SetupFileList::kDirectory;
        int result = directory ? ::rmdir(target.c_str()) : ::unlink(target.c_str());
        if (result != 0 && errno != ENOENT) outcome.failures.push_back(target + ": " + std::strerror(errno));
        if (endsWith(target, ".xml") && !isInsideFolder(installDir, target)) {
            std::string folder, name;
            splitPath(target, folder, name);
            Pelam_Installer::updateMimeDatabase(folder);
        }
        for (const std::string* folder : {&places.userApplications, &places.commonApplications})
            if (!folder->empty() && endsWith(target, Pelam_Installer::kDesktopExtension) && isInsideFolder(*folder, target) &&
                std::find(entryFolders.begin(), entryFolders.end(), *folder) == entryFolders.end())
                entryFolders.push_back(*folder);
    }
    // Only a folder that has the desktop's cache of handlers can name a
    // removed entry there; no cache is made where there was none.
    for (const std::string& folder : entryFolders)
        if (::access((folder + Pelam_Installer::kHandlerCache).c_str(), F_OK) == 0)
            Pelam_Installer::updateDesktopDatabase(folder);
    removeDownloadCache(places.downloadCache, outcome.failures);
    outcome.store(store, "exe", "");
    outcome.store(store, "is-installed", "0");
    if (isInsideFolder(installDir, ownFile)) deleteOnReboot(ownFile);
    std::string folder = installDir;
    while (folder.size() > 1 && folder.back() == kPathSeparator) folder.pop_back();
    ::rmdir(folder.c_str());
    return outcome;
}
