// Folders and files of this machine (see r_platformpaths.h).
#include "r_platformpaths.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "r_filekeystore.h"
#include "r_pathutil.h"

namespace {
std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string withSeparator(std::string path) {
    addBackslash(path);
    return path;
}

// HOME counts only when it names an existing folder; otherwise the result is the empty text, which
// callers take as no home folder.
std::string homeDir() {
    std::string home = envText("HOME");
    return folderExists(home) ? home : std::string();
}

// The entry of an XDG user directory (XDG_DOCUMENTS_DIR="$HOME/Documents") in
// user-dirs.dirs, with $HOME expanded; empty when not found.
std::string xdgUserDir(const char* entry) {
    // The configuration folder is XDG_CONFIG_HOME, else $HOME/.config; with neither there is
    // nothing to read.
    std::string config = envText("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = homeDir();
        if (home.empty()) return std::string();
        config = home + "/.config";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    std::string prefix = std::string(entry) + "=";
    while (std::getline(in, line)) {
        // The first line that starts exactly with the entry and '=' wins; indented or commented
        // lines never match.
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: a quoted "$HOME/Docs" loses its quotes and becomes
        // /home/u/Docs, or /Docs when there is no home folder.
        if (value.compare(0, 5, "$HOME") == 0) value = homeDir() + value.substr(5);
        return value;
    }
    return std::string();
}

std::string userDirOrHome(const char* entry) {
    std::string dir = xdgUserDir(entry);
    if (folderExists(dir)) return withSeparator(dir);
    std::string home = homeDir();
    return home.empty() ? std::string("/") : withSeparator(home);
}
}  // namespace

bool getModulePath(std::string& dir, std::string& name) {
    dir.clear();
    name.clear();
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink writes no terminating zero, and a result as long as the buffer may have been cut
    // short, so it is refused.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return false;
    buffer.resize(static_cast<size_t>(n));
    splitPath(buffer, dir, name);
    return true;
}

std::string getFolderPath(R_Folder folder) {
    switch (folder) {
        case R_Folder::Documents: {
            std::string redirected = envText("PELAM_DOCUMENTS_DIR");
            if (!redirected.empty()) return withSeparator(redirected);
            return userDirOrHome("XDG_DOCUMENTS_DIR");
        }
        case R_Folder::Desktop: return userDirOrHome("XDG_DESKTOP_DIR");
        case R_Folder::Applications: {
            std::string data = envText("XDG_DATA_HOME");
            if (data.empty()) {
                std::string home = homeDir();
                if (home.empty()) return std::string("/");
                data = home + "/.local/share";
            }
            return withSeparator(data + "/applications");
        }
    }
    return std::string("/");
}

std::string getDocumentsDir() { return getFolderPath(R_Folder::Documents); }

std::string getMachineSettingsDir() {
    std::string redirected = envText("PELAM_MACHINE_SETTINGS_DIR");
    return redirected.empty() ? std::string("/etc") : redirected;
}

std::unique_ptr<R_A_KeyStore> newMachineKeyStore(const std::string& productKey) {
    return std::make_unique<R_FileKeyStore>(getMachineSettingsDir(), productKey);
}

// The documents folder already ends with a separator, so the name is appended directly.
std::string getUserFallbackFile() { return getDocumentsDir() + "jov2002_nastaveni.ini"; }

std::string getUpdaterFallbackFile() {
    std::string dir, name;
    // The result is not checked: when the program's path cannot be read, dir is empty and the bare
    // file name is returned.
    getModulePath(dir, name);
    return dir + "pelam2002.dat";
}

std::string getSystemTempDir() {
    std::string dir = envText("TMPDIR");
    return withSeparator(folderExists(dir) ? dir : std::string("/tmp"));
}

std::string createPrivateTempDir(std::string_view prefix) {
    std::string pattern = getSystemTempDir();
    pattern.append(prefix);
    // With prefix "upd-" and process 4242 the pattern is /tmp/upd-4242-XXXXXX; mkdtemp replaces
    // the six X in place.
    pattern += std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return std::string();
    return withSeparator(pattern);
}

int removeOrphanedTempDirs(std::string_view prefix) {
    std::string folder = getSystemTempDir();
    std::error_code ec;
    std::vector<std::string> names;
    // Names are gathered first so that removals do not disturb the iteration; on an error none are
    // listed.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    int removed = 0;
    for (const std::string& name : names) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<pid>-" and six characters after the prefix.
        size_t dash = name.find('-', prefix.size());
        // The name must be the prefix, digits, a dash and six characters: "upd-4242-a1B2c3" has
        // its dash at 8 and a length of 15.
        if (dash == std::string::npos || dash == prefix.size() || name.size() != dash + 7) continue;
        std::string_view digits(name.data() + prefix.size(), dash - prefix.size());
        // At most nine digits keeps the value within what stol and pid_t hold.
        if (digits.find_first_not_of("0123456789") != std::string_view::npos || digits.size() > 9) continue;
        pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        // Signal 0 only probes: only ESRCH, no such process, lets the folder go, and a live
        // process of another user (EPERM) keeps it.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::string path = folder + name;
        struct stat st;
        // lstat does not follow a link at the name; only a real folder owned by this user
        // qualifies.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        // remove_all reports failure as -1 with ec set; only a full success is counted.
        if (std::filesystem::remove_all(path, ec) != static_cast<std::uintmax_t>(-1) && !ec) ++removed;
    }
    return removed;
}

bool deleteOnReboot(const std::string& path) { return ::unlink(path.c_str()) == 0; }
