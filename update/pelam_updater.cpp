// The work of the updater (see pelam_updater.h).
#include "pelam_updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>
#include <thread>

#include "pelam_updaterstrings.h"
#include "r_binaryobjectlist.h"
#include "r_downloader.h"
#include "r_instancechannel.h"
#include "r_pathutil.h"
#include "r_resolvedpath.h"
#include "r_stagedfiles.h"

namespace {

namespace text = pelam_update_strings;

// The word in the names of the new files waiting beside their targets and
// of the old ones kept aside until the update is whole.
constexpr const char* kStagedMark = "update";

// One run: the lines go to the sink, error lines also mark the failure.
class Run {
public:
    Run(const Pelam_Updater::Setup& setup, Pelam_Updater::Sink& sink, const std::atomic<bool>& cancel)
        : setup_(setup), sink_(sink), cancel_(cancel) {}

    bool go();

private:
    void info(int icon, const std::string& line) { sink_.line(icon, line); }
    void error(const std::string& line) {
        failed_ = true;
        sink_.line(Pelam_Updater::kIconError, line);
    }
    void pause() const { std::this_thread::sleep_for(setup_.pause); }
    bool download(std::string& file);
    bool mainProgramEnded();
    bool acceptItem(const std::string& name, const std::string& dir);
    void install(const R_BinaryObjectList& package, const std::string& dir);

    const Pelam_Updater::Setup& setup_;
    Pelam_Updater::Sink& sink_;
    const std::atomic<bool>& cancel_;
    bool failed_ = false;
};

std::string format(const char* pattern, const std::string& value) {
    std::string out = pattern;
    size_t at = out.find("%s");
    return at == std::string::npos ? out : out.replace(at, 2, value);
}

bool Run::go() {
    info(Pelam_Updater::kIconInfo, text::kStarting);
    pause();
    std::string dir = Pelam_Updater::installationDir(*setup_.store, setup_.ownPath);
    info(Pelam_Updater::kIconInfo, format(text::kInstallDir, pathText(dir)));
    pause();
    info(Pelam_Updater::kIconInfo, format(text::kDownloading, setup_.url));
    pause();

    std::string file;
    R_BinaryObjectList package;
    if (download(file)) {
        info(Pelam_Updater::kIconSuccess, text::kDownloaded);
        if (!package.readFile(file)) error(text::kDamaged);
    }
    if (!failed_) {
        // The count first, so that a "%d" in the package's name stays as it is.
        std::string count = std::to_string(package.getCount());
        std::string withCount = text::kPackage;
        withCount.replace(withCount.find("%d"), 2, count);
        info(Pelam_Updater::kIconInfo, format(withCount.c_str(), package.getName().str()));
        info(Pelam_Updater::kIconInfo, text::kInstalling);
    }
    // A run that installed nothing (cancelled) is no success.
    if (!failed_) {
        if (!cancel_ && mainProgramEnded()) {
            install(package, dir);
        } else {
            failed_ = true;
        }
    }
    if (failed_) {
        error(text::kFailed);
    } else {
        info(Pelam_Updater::kIconSuccess, text::kDone);
    }
    return !failed_;
}

bool Run::download(std::string& file) {
    R_Downloader downloader(setup_.cacheDir);
    R_Downloader::Result result = downloader.download(setup_.url, [this](long long received, long long total) {
        sink_.progress(received, total);
        return !cancel_;
    });
    switch (result.code) {
        case R_Downloader::kOk: file = result.file; return true;
        case R_Downloader::kNoConnection: error(text::kNoNetwork); return false;
        case R_Downloader::kNotFound: error(text::kNotYetAvailable); return false;
        default: {
            char line[160];
            std::snprintf(line, sizeof line, text::kConnectionFailed, static_cast<unsigned long>(result.code));
            error(line);
            return false;
        }
    }
}

// The main program must have ended before its files are replaced; it is
// asked to end before the updater starts, so this is usually at once.
bool Run::mainProgramEnded() {
    if (setup_.instanceSocket.empty() || !R_InstanceChannel::isHeld(setup_.instanceSocket)) return true;
    info(Pelam_Updater::kIconInfo, text::kWaiting);
    auto end = std::chrono::steady_clock::now() + setup_.waitLimit;
    while (R_InstanceChannel::isHeld(setup_.instanceSocket)) {
        if (cancel_) return false;
        if (std::chrono::steady_clock::now() >= end) {
            error(text::kStillRunning);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The mode of a new file: that of the file it replaces, else readable by all
// as installed files are.
unsigned stagedMode(const std::string& target) {
    struct stat st;
    return ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777) : 0644;
}

// Whether the item may be written: a name inside the installation (also
// through links) whose folder exists and whose place can take a file. An
// item that may not is logged as an error.
bool Run::acceptItem(const std::string& name, const std::string& dir) {
    if (!isSafeRelativeName(name)) {
        error(format(text::kRefusedName, name.substr(0, name.find('\0'))));
        return false;
    }
    std::string target = dir + name;
    // A link along the way may lead outside the installation.
    if (!isInsideFolder(dir, target)) {
        error(format(text::kRefusedName, name));
        return false;
    }
    if (!folderExists(folderOfEntry(target)) || !R_StagedFiles::check(target).empty()) {
        error(format(text::kCopying, name));
        return false;
    }
    return true;
}

void Run::install(const R_BinaryObjectList& package, const std::string& dir) {
    // Every item is checked before anything is written, then all are staged
    // beside their targets and put in place together: a bad package or a
    // failed step leaves the installation as it was, never old and new files
    // mixed.
    R_StagedFiles files(kStagedMark);
    std::vector<std::string> names;  // of each job
    std::vector<int> items;          // of each job
    for (int i = 0; i < package.getCount(); ++i) {
        const std::string& name = package.getItemName(i).str();
        if (!acceptItem(name, dir)) continue;
        bool added = false;
        size_t job = files.add(dir + name, added);
        if (added) {
            names.push_back(name);
            items.push_back(i);
        } else {
            items[job] = i;  // listed twice: the later copy wins
        }
    }
    if (failed_) return;
    for (size_t job = 0; job < files.count(); ++job) {
        if (cancel_) {
            failed_ = true;
            return;
        }
        const std::vector<unsigned char>& bytes = package.getItem(items[job]).getData();
        std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!files.stage(job, data, stagedMode(files.target(job))).empty()) {
            error(format(text::kCopying, names[job]));
            return;
        }
    }
    size_t failedJob = 0;
    std::string reason;
    if (!files.putInPlace(failedJob, reason)) {
        error(format(text::kCopying, names[failedJob]));
        return;
    }
    files.finish();
    for (const std::string& name : names) info(Pelam_Updater::kIconCopied, format(text::kCopying, name));
}

}  // namespace

bool Pelam_Updater::isUrl(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string Pelam_Updater::installationDir(const R_A_Registry& store, const std::string& ownPath) {
    std::string exe = store.getStringDefault("exe", "");
    if (exe.empty()) exe = ownPath;
    std::string dir, name;
    splitPath(exe, dir, name);
    addBackslash(dir);
    return dir;
}

bool Pelam_Updater::run(const Setup& setup, Sink& sink, const std::atomic<bool>& cancel) {
    return Run(setup, sink, cancel).go();
}
