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
#include <functional>

#include "pelam_installplan.h"
#include "r_a_registry.h"
#include "r_a_setupini.h"
#include "r_processrunner.h"
#include "r_pathutil.h"
#include "r_resolvedpath.h"
#include "r_scopedumask.h"
#include "r_setupfilelist.h"
#include "r_shortcut.h"

namespace {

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

namespace {

// What the entries of an installation are made from.
struct EntryFacts {
    const R_A_SetupIni& ini;
    const Pelam_SetupPlaces& places;
    std::string installDir;
    std::string applications;  // the folder of the menu entries
    std::string title;         // "shortcut-name"
    std::string command;       // the main program
    std::string icon;
};

// A file of bytes made in folder, listed for the uninstaller with source.
void planListed(Pelam_InstallPlan& plan, R_SetupFileList& list, const std::string& folder, const std::string& source,
                const std::string& file, std::string bytes, unsigned mode, std::vector<std::string>& failures) {
    plan.folder(folder);
    if (plan.text(file, std::move(bytes), mode)) {
        list.add(source, file);
    } else {
        failures.push_back(file + ": two files of the installation go there");
    }
}

// A desktop entry in folder, listed with its program.
void planEntry(Pelam_InstallPlan& plan, R_SetupFileList& list, const std::string& folder, const std::string& file,
               const R_DesktopEntry& entry, std::vector<std::string>& failures) {
    planListed(plan, list, folder, entry.program, file, desktopEntryText(entry), kDesktopEntryMode, failures);
}

// A file of the medium named by the key, edited, made in folder.
void planEditedCopy(Pelam_InstallPlan& plan, R_SetupFileList& list, const EntryFacts& facts, const char* key,
                    const std::string& folder, const std::function<std::string(const std::string&)>& edit,
                    std::vector<std::string>& failures) {
    const std::string name = facts.ini.get(key, "");
    const std::string source = facts.places.programDir + name;
    std::string text;
    if (!isPlainFileName(name) || !readWholeFile(source, text)) {
        failures.push_back(folder + name + ": cannot be made from " + source);
        return;
    }
    planListed(plan, list, folder, source, folder + name, edit(text), 0644, failures);
}

// The menu entry, the desktop shortcut, the entry for uninstalling, the
// entry that opens proband files with the launcher and their file type.
void planEntries(Pelam_InstallPlan& plan, R_SetupFileList& list, const EntryFacts& facts, bool desktopShortcut,
                 const std::string& setupCopy, std::vector<std::string>& failures) {
    const std::string shortcutName = facts.title + Pelam_Installer::kDesktopExtension;
    const std::string description = facts.ini.get("shortcut-description", "");
    const std::string categories = facts.ini.get("shortcut-categories", "");
    const R_DesktopEntry entry{facts.title, description, facts.command, facts.icon, categories};
    planEntry(plan, list, facts.applications, facts.applications + shortcutName, entry, failures);
    if (desktopShortcut && !facts.places.desktop.empty())
        planEntry(plan, list, facts.places.desktop, facts.places.desktop + shortcutName, entry, failures);
    // The entry for uninstalling stands beside the program's in the menu.
    planEntry(plan, list, facts.applications, Pelam_Installer::uninstallEntryIn(facts.applications),
              {facts.ini.get("uninstall-name", "Tarn 2002"), std::string(), setupCopy,
               installedIcon(facts.ini.get("uninstall-icon", ""), facts.installDir), categories},
              failures);
    if (facts.ini.has("open-entry"))
        planEditedCopy(plan, list, facts, "open-entry", facts.applications,
                       [&](const std::string& text) { return withInstalledExec(text, facts.installDir, facts.icon); },
                       failures);
    if (facts.ini.has("mime-types"))
        planEditedCopy(plan, list, facts, "mime-types", Pelam_Installer::mimePackagesFor(facts.applications),
                       [](const std::string& text) { return text; }, failures);
}

// The installation folder, the items' folders and files, and the running
// setup's own copy.
void planFiles(Pelam_InstallPlan& plan, const R_SetupFileList& list, const std::string& installDir,
               const std::string& setupFile, const std::string& setupCopy) {
    plan.folder(installDir);
    for (int i = 0; i < list.getCount(); ++i) {
        if (list.getSource(i) == R_SetupFileList::kDirectory) {
            plan.folder(list.getTarget(i));
        } else {
            plan.copy(list.getSource(i), list.getTarget(i));
        }
    }
    plan.copy(setupFile, setupCopy);
}

}  // namespace

Pelam_SetupOutcome Pelam_Installer::install(const R_A_SetupIni& ini, const Pelam_SetupPlaces& places,
                                            const Pelam_InstallChoice& choice, R_A_Registry& store,
                                            const Progress& progress) {
    Pelam_SetupOutcome outcome;
    std::vector<std::string>& failures = outcome.failures;
    std::string installDir = choice.installDir;
    addBackslash(installDir);

    R_SetupFileList list;
    listFiles(ini, places.programDir, installDir, list, failures);
    const int range = list.getCount() + 5;
    int position = 0;
    progress(position, range, std::string());
    // The shortcut's name becomes a file name in the menu and desktop folders.
    const EntryFacts facts{ini,
                           places,
                           installDir,
                           applicationsFolder(places, choice.forAllUsers),
                           ini.get("shortcut-name", "Tarn2002"),
                           installDir + ini.get("shortcut-target", ""),
                           installedIcon(ini.get("shortcut-icon", ""), installDir)};

    // Everything is planned and every target checked before anything is
    // written; the record lists what the plan makes, itself last.
    Pelam_InstallPlan plan;
    const std::string setupCopy = installDir + fileNameOf(places.programFile);
    planFiles(plan, list, installDir, places.programFile, setupCopy);
    if (isPlainFileName(facts.title)) {
        planEntries(plan, list, facts, choice.desktopShortcut, setupCopy, failures);
    } else {
        failures.push_back(facts.title + ": not a plain file name");
    }
    const std::string record = installDir + R_SetupFileList::kFileName;
    list.add(std::string(), record);
    if (!plan.text(record, list.bytes(), 0644)) failures.push_back(record + ": an item of the installation goes there");
    plan.check(failures);
    // Without these the program and its updater do not find the installation.
    plan.setting("exe", facts.command);
    plan.setting("is-installed", "1");
    if (!choice.databasePath.empty()) plan.setting("database", choice.databasePath);
    if (!failures.empty()) return outcome;

    plan.carryOut(store, progress, position, range, outcome);
    if (!outcome.ok()) return outcome;
    // The desktop's caches learn of the new entries once they are in place.
    if (ini.has("open-entry")) updateDesktopDatabase(facts.applications);
    if (ini.has("mime-types")) updateMimeDatabase(mimePackagesFor(facts.applications));
    progress(range, range, std::string());
    return outcome;
}
