// The clone of the program for parents (see pelam_clone.h).
#include "pelam_clone.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "r_a_uihost.h"
#include "r_assert.h"
#include "r_fileoutputstream.h"
#include "r_pathutil.h"

namespace {

// Copies the program file to target through a temporary file and makes the
// copy executable.
bool copyProgram(const std::string& source, const std::string& target) {
    // Reads the whole program file into memory first; a file that cannot be read, or reads as
    // empty, is refused, so an empty program is never written as the clone.
    std::string bytes;
    if (!readWholeFile(source, bytes) || bytes.empty()) return false;
    // Only the result of commit is checked, so the copy counts as written exactly when commit
    // reports success.
    R_FileOutputStream out(target, R_FileOutputStream::Mode::Atomic);
    out.writeBlock(bytes.data(), bytes.size());
    if (!out.commit()) return false;
    // The mode is set only after commit, on the final name: 0755 gives the owner read, write and
    // execute, and everyone else read and execute.
    return ::chmod(target.c_str(), 0755) == 0;
}

}  // namespace

// programDir is joined to the list name as it stands, so it needs its trailing separator:
// "/opt/app/" gives "/opt/app/clone.bin". A list that reads but holds no item still counts as a
// failure.
bool Pelam_Clone::load(const std::string& programDir, R_BinaryObjectList& list) {
    return list.readFile(programDir + kListFile) && list.getCount() > 0;
}

std::string Pelam_Clone::targetIn(std::string parentDir) {
    addBackslash(parentDir);
    return parentDir + kTargetFolder;
}

// Only the text after the last dot is cut off: "app.tar.gz" gives "app.tar". A name with no dot,
// or whose only dot comes first (".cfg"), is kept whole.
std::string Pelam_Clone::programName(const R_BinaryObjectList& list) {
    R_REQUIRE(list.getCount() > 0, "list.getCount() > 0");
    const std::string& first = list.getItemName(0).str();
    size_t dot = first.rfind('.');
    return dot == std::string::npos || dot == 0 ? first : first.substr(0, dot);
}

// Compared with the program name as well, so that no item can overwrite the program copied just
// before. A '/' is refused here in addition to the isSafeRelativeName test.
std::string Pelam_Clone::badItemName(const R_BinaryObjectList& list) {
    const std::string program = programName(list);
    for (int i = 0; i < list.getCount(); ++i) {
        const std::string& name = list.getItemName(i).str();
        // A NUL would cut the name where the file is written, so it is refused
        // with the rest; the name is shown up to it.
        if (!isSafeRelativeName(name) || name.find('/') != std::string::npos || name == "." || name == program) {
            // When there is no NUL, find gives npos and the whole name is kept.
            std::string shown = name.substr(0, name.find('\0'));
            // The caller reads an empty result as success, so an offending name that shows as
            // empty is given as a pair of quotes instead.
            return shown.empty() ? std::string("\"\"") : shown;
        }
    }
    return {};
}

std::string Pelam_Clone::write(const R_BinaryObjectList& list, const std::string& programFile, std::string target,
                               const std::function<void(int)>& progress) {
    // Every name is checked before anything is written, so a refused list leaves the target
    // untouched. An empty list reports the list file's name as what failed.
    if (list.getCount() == 0) return kListFile;
    if (std::string bad = badItemName(list); !bad.empty()) return bad;
    addBackslash(target);
    const std::string program = target + programName(list);
    if (!copyProgram(programFile, program)) return program;
    // Worked example with 3 items: progress receives 4 after the program, then 5, 6 and 7, so the
    // last position is twice the count plus one.
    int position = list.getCount() + 1;
    progress(position);
    for (int i = 0; i < list.getCount(); ++i) {
        std::string file = target + list.getItemName(i).str();
        // Stops at the first item that cannot be saved and returns its path; the program and any
        // earlier items stay written.
        if (!list.saveItem(i, file)) return file;
        progress(++position);
    }
    return {};
}

bool Pelam_Clone::cloneInto(R_A_UiHost& host, const R_BinaryObjectList& list, const std::string& programFile,
                            const std::string& target, const std::function<void(int)>& progress) {
    if (target.size() < 3) return false;
    if (!folderExists(target)) {
        if (host.messageBox(kCreateFolder, kBoxTitle, R_A_UiHost::Buttons::YesNo, R_A_UiHost::Icon::Question,
                            R_A_UiHost::Answer::No) != R_A_UiHost::Answer::Yes)
            return false;
        // Creates one level only. EEXIST is accepted in case the folder appeared between the check
        // and this call.
        if (::mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) {
            host.messageBox(std::string(kFailed) + pathText(target), kBoxTitle, R_A_UiHost::Buttons::Ok,
                            R_A_UiHost::Icon::Error, R_A_UiHost::Answer::Ok);
            // A failed mkdir still returns true, so the dialog closes after the error box.
            return true;
        }
    }
    std::string failed = write(list, programFile, target, progress);
    if (failed.empty()) {
        host.messageBox(kDone, kBoxTitle, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Information,
                        R_A_UiHost::Answer::Ok);
    } else {
        host.messageBox(std::string(kFailed) + pathText(failed), kBoxTitle, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::Error,
                        R_A_UiHost::Answer::Ok);
    }
    // The result is true whether or not the clone was written; the outcome reaches the user only
    // through the box.
    return true;
}
