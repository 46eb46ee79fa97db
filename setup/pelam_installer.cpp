// The copying of an installation (see pelam_installer.h).
#include "pelam_installer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "r_a_registry.h"
#include "r_a_setupini.h"
#include "r_processrunner.h"
#include "r_pathutil.h"
#include "r_resolvedpath.h"
#include "r_scopedumask.h"
#include "r_setupfilelist.h"
#include "r_shortcut.h"
#include "r_stagedfiles.h"

namespace {

// The suffix of a file written beside its target until every file is written.
constexpr const char* kStagedSuffix = ".setup-new";

bool isSplitChar(char c) { return c == '\t' || c == '\r' || c == '\n' || c == ' ' || c == ',' || c == ';'; }

std::vector<std::string> splitItems(const std::string& files) {
    std::vector<std::string> items;
    std::string item;
    for (char c : files) {
        if (isSplitChar(c)) {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item.push_back(c);
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

std::string errnoText(int error) { return std::strerror(error); }

// The regular files of a folder on the medium that a directory item copies.
bool filesOf(const std::string& dir, std::vector<std::string>& names) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() <= 1 || name[0] == '.') continue;
        struct stat st {};
        if (::stat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return true;
}

// Copies source to the job's staged file; the empty text on success, else
// the reason. Installed files are readable by every user, and programs
// (a source executable by anyone) executable by every user: an installation
// for all users must start for all of them, whatever mode the source had.
std::string stageCopy(const std::string& source, R_StagedFiles& files, size_t job) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return errnoText(errno);
    if (!S_ISREG(st.st_mode)) return "not a file";
    std::string bytes;
    if (!readWholeFile(source, bytes)) return "cannot be read";
    return files.stage(job, bytes, (st.st_mode & 0111) != 0 ? 0755 : 0644);
}

// The files to copy, each written beside its target, and where each comes from.
struct CopyJobs {
    R_StagedFiles files{kStagedSuffix};
    std::vector<std::string> sources;

    // Adds the copy to target unless a job already writes it (an item listed
    // twice, or the setup program listed as an item): the first one stays.
    void add(const std::string& source, const std::string& target) {
        bool added = false;
        files.add(target, added);
        if (added) sources.push_back(source);
    }
};

// Writes every job's staged file; every failure is listed.
void stageAll(CopyJobs& jobs, int& position, int range, const Pelam_Installer::Progress& progress,
              std::vector<std::string>& failures) {
    for (size_t i = 0; i < jobs.sources.size(); ++i) {
        progress(++position, range, jobs.sources[i]);
        std::string failure = stageCopy(jobs.sources[i], jobs.files, i);
        if (!failure.empty()) failures.push_back(jobs.sources[i] + ": " + failure);
    }
}

// Takes back what a failed run made: the staged files and the folders it created.
void rollBack(CopyJobs& jobs, const std::vector<std::string>& createdDirs) {
    jobs.files.rollBack();
    for (auto dir = createdDirs.rbegin(); dir != createdDirs.rend(); ++dir) ::rmdir(dir->c_str());
}

// Creates the folder (and missing parents); the created ones are remembered,
// deepest last. Every user may enter them, whatever the process's file
// creation mask: an installation for all users must start for all of them.
bool makeFolder(const std::string& dir, std::vector<std::string>& created) {
    std::string path = dir;
    while (path.size() > 1 && isPathSeparator(path.back())) path.pop_back();
    if (folderExists(path)) return true;
    std::string parent, name;
    splitPath(path, parent, name);
    if (!name.empty() && parent != path && !makeFolder(parent, created)) return false;
    if (::mkdir(path.c_str(), 0755) != 0) return errno == EEXIST && folderExists(path);
    created.push_back(path);
    return ::chmod(path.c_str(), 0755) == 0;
}

// A name that may only name a file directly inside a folder: no folder part
// and no way out of the folder.
bool isPlainFileName(const std::string& name) {
    return isSafeRelativeName(name) && name.find('/') == std::string::npos;
}

// A desktop entry whose Exec program (the line's first word) is put into
// the installation folder, quoted.
// An icon named by a file name (one with an extension) is a file of the
// installation; a name without one is left to the desktop's icon theme.
std::string installedIcon(const std::string& icon, const std::string& installDir) {
    if (icon.empty() || icon[0] == kPathSeparator || icon.find('.') == std::string::npos) return icon;
    return installDir + icon;
}

// The entry's text with its Exec program in the installation folder and the
// program's icon (when there is one) in place of its own.
std::string withInstalledExec(const std::string& text, const std::string& installDir, const std::string& icon) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.compare(0, 5, "Exec=") == 0) {
            size_t blank = line.find(' ', 5);
            std::string program = line.substr(5, blank == std::string::npos ? std::string::npos : blank - 5);
            std::string rest = blank == std::string::npos ? std::string() : line.substr(blank);
            line = "Exec=" + desktopExecArgument(installDir + program) + rest;
        } else if (line.compare(0, 5, "Icon=") == 0 && !icon.empty()) {
            line = "Icon=" + icon;
        }
        out += line;
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

std::string fileNameOf(const std::string& path) {
    std::string dir, name;
    splitPath(path, dir, name);
    return name;
}

}  // namespace

std::string Pelam_SetupOutcome::report(const char* heading) const {
    std::string text = heading;
    for (const std::string& failure : failures) text += "\r\n" + failure;
    return text;
}

void Pelam_SetupOutcome::store(R_A_Registry& registry, const char* name, const std::string& value) {
    if (!registry.setString(name, value)) failures.push_back(std::string("setting \"") + name + "\": could not be written");
}

void Pelam_Installer::listFiles(const R_A_SetupIni& ini, const std::string& programDir, const std::string& installDir,
                                R_SetupFileList& list, std::vector<std::string>& failures) {
    for (std::string item : splitItems(ini.get("files", ""))) {
        bool directory = isPathSeparator(item.back());
        if (directory) item.pop_back();
        if (!isSafeRelativeName(item)) {
            failures.push_back(item + ": not a name inside the installation folder");
            continue;
        }
        // A link already in the installation folder may lead out of it.
        auto inside = [&](const std::string& target) {
            if (isInsideFolder(installDir, target)) return true;
            failures.push_back(target + ": leads outside the installation folder");
            return false;
        };
        if (!inside(installDir + item)) continue;
        if (!directory) {
            list.add(programDir + item, installDir + item);
            continue;
        }
        std::vector<std::string> names;
        if (!filesOf(programDir + item + kPathSeparator, names)) {
            failures.push_back(programDir + item + ": " + errnoText(errno));
            continue;
        }
        for (const std::string& name : names)
            if (inside(installDir + item + kPathSeparator + name))
                list.add(programDir + item + kPathSeparator + name, installDir + item + kPathSeparator + name);
        list.add(R_SetupFileList::kDirectory, installDir + item);
    }
}

std::string Pelam_Installer::applicationsFolder(const Pelam_SetupPlaces& places, bool forAllUsers) {
    return forAllUsers && !places.commonApplications.empty() ? places.commonApplications : places.userApplications;
}

std::string Pelam_Installer::mimePackagesFor(const std::string& applicationsDir) {
    std::string data = applicationsDir;
    while (!data.empty() && isPathSeparator(data.back())) data.pop_back();
    std::string parent, name;
    splitPath(data, parent, name);
    return parent + "mime/packages/";
}

void Pelam_Installer::updateMimeDatabase(const std::string& packagesDir) {
    std::string mime = packagesDir;
    while (!mime.empty() && isPathSeparator(mime.back())) mime.pop_back();
    std::string parent, name;
    splitPath(mime, parent, name);
    // Without the tool the desktop has no database of types to update; the
    // package is read when one is built.
    // What the tool creates is readable by every user: the desktop's
    // databases serve every user, whatever file creation mask setup runs under.
    R_ScopedUmask readableByAll(022);
    R_ProcessRunner::runAndWait({"update-mime-database", parent});
}

void Pelam_Installer::updateDesktopDatabase(const std::string& applicationsDir) {
    // The desktop finds the handlers of a file type in this folder's cache.
    R_ScopedUmask readableByAll(022);  // as for the types' database
    R_ProcessRunner::runAndWait({"update-desktop-database", applicationsDir});
}

std::string Pelam_Installer::uninstallEntryIn(const std::string& applicationsDir) {
    return applicationsDir + kUninstallEntry + kDesktopExtension;
}

Pelam_SetupOutcome Pelam_Installer::install(const R_A_SetupIni& ini, const Pelam_SetupPlaces& places,
                                            const Pelam_InstallChoice& choice, R_A_Registry& store,
                                            const Progress& progress) {
    Pelam_SetupOutcome outcome;
    std::vector<std::string>& failures = outcome.failures;
    std::string installDir = choice.installDir;
    addBackslash(installDir);

    R_SetupFileList list;
    listFiles(ini, places.programDir, installDir, list, failures);
    // The shortcut's name becomes a file name in the menu and desktop folders.
    const std::string shortcutTitle = ini.get("shortcut-name", "Tarn2002");
    if (!isPlainFileName(shortcutTitle)) failures.push_back(shortcutTitle + ": not a plain file name");
    const int range = list.getCount() + 5;
    int position = 0;
    progress(position, range, std::string());

    // The folders first, then every file (the running setup's own copy
    // among them) written beside its target.
    std::vector<std::string> createdDirs;
    if (!makeFolder(installDir, createdDirs)) failures.push_back(installDir + ": " + errnoText(errno));
    CopyJobs jobs;
    for (int i = 0; i < list.getCount() && failures.empty(); ++i) {
        if (list.getSource(i) == R_SetupFileList::kDirectory) {
            if (!makeFolder(list.getTarget(i), createdDirs))
                failures.push_back(list.getTarget(i) + ": " + errnoText(errno));
        } else {
            jobs.add(list.getSource(i), list.getTarget(i));
        }
    }
    const std::string setupCopy = installDir + fileNameOf(places.programFile);
    jobs.add(places.programFile, setupCopy);
    if (failures.empty()) stageAll(jobs, position, range, progress, failures);
    if (!failures.empty()) {
        rollBack(jobs, createdDirs);
        return outcome;
    }
    // The first file that cannot take its place ends the run: the files not
    // yet in place stay as they were, and no entry or record claims an
    // installation that is not whole.
    size_t failedJob = 0;
    std::string reason;
    if (!jobs.files.renameAll(failedJob, reason)) {
        failures.push_back(jobs.files.target(failedJob) + ": " + reason);
        rollBack(jobs, createdDirs);
        return outcome;
    }
    progress(++position, range, std::string());

    // The menu entry, the desktop shortcut and the entry for uninstalling.
    const std::string command = installDir + ini.get("shortcut-target", "");
    const std::string description = ini.get("shortcut-description", "");
    const std::string icon = installedIcon(ini.get("shortcut-icon", ""), installDir);
    const std::string categories = ini.get("shortcut-categories", "");
    const std::string shortcutName = shortcutTitle + kDesktopExtension;
    std::string applications = applicationsFolder(places, choice.forAllUsers);
    std::vector<std::string> unusedCreated;
    auto shortcut = [&](const std::string& folder, const std::string& file, const R_DesktopEntry& entry) {
        if (makeFolder(folder, unusedCreated) && writeDesktopEntry(file, entry)) {
            list.add(entry.program, file);
        } else {
            failures.push_back(file + ": the entry could not be written");
        }
        progress(++position, range, std::string());
    };
    shortcut(applications, applications + shortcutName, {shortcutTitle, description, command, icon, categories});
    if (choice.desktopShortcut && !places.desktop.empty())
        shortcut(places.desktop, places.desktop + shortcutName,
                 {shortcutTitle, description, command, icon, categories});
    progress(++position, range, std::string());
    // The entry for uninstalling stands beside the program's in the menu.
    shortcut(applications, uninstallEntryIn(applications),
             {ini.get("uninstall-name", "Tarn 2002"), std::string(), setupCopy,
              installedIcon(ini.get("uninstall-icon", ""), installDir), categories});

    // The entry that opens proband files with the launcher, and their file
    // type for the desktop's database of types.
    auto copyText = [&](const char* key, const std::string& folder,
                        const std::function<std::string(const std::string&)>& edit) -> bool {
        const std::string name = ini.get(key, "");
        const std::string source = places.programDir + name;
        const std::string file = folder + name;
        std::string text;
        if (isPlainFileName(name) && readWholeFile(source, text) && makeFolder(folder, unusedCreated) &&
            writeDesktopFile(file, edit(text), 0644)) {
            list.add(source, file);
            return true;
        }
        failures.push_back(file + ": could not be written from " + source);
        return false;
    };
    if (ini.has("open-entry") &&
        copyText("open-entry", applications,
                 [&](const std::string& text) { return withInstalledExec(text, installDir, icon); }))
        updateDesktopDatabase(applications);
    if (ini.has("mime-types")) {
        const std::string packages = mimePackagesFor(applications);
        if (copyText("mime-types", packages, [](const std::string& text) { return text; }))
            updateMimeDatabase(packages);
    }

    // The record of the installation, then the store.
    list.add(std::string(), installDir + R_SetupFileList::kFileName);
    // Written privately like every file; readable by all like the rest.
    if (!list.write(installDir + R_SetupFileList::kFileName) || ::chmod((installDir + R_SetupFileList::kFileName).c_str(), 0644) != 0)
        failures.push_back(installDir + R_SetupFileList::kFileName + ": could not be written");
    if (outcome.ok()) {
        // Without these the program and its updater do not find the
        // installation: a write that failed is a failure of the run.
        outcome.store(store, "exe", command);
        outcome.store(store, "is-installed", "1");
        if (!choice.databasePath.empty()) outcome.store(store, "database", choice.databasePath);
    }
    progress(range, range, std::string());
    return outcome;
}
