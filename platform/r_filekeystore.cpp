// Machine-wide settings file of one product (see r_filekeystore.h).
#include "r_filekeystore.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "r_pathutil.h"

namespace {
bool isSingleName(const std::string& key) {
    if (key.empty() || key == "." || key == "..") return false;
    for (char c : key)
        if (isPathSeparator(c) || c == 0) return false;
    return true;
}

std::string folderFor(const std::string& baseDir, const std::string& key) {
    std::string folder = baseDir;
    addBackslash(folder);
    return folder + key;
}
}  // namespace

R_FileKeyStore::R_FileKeyStore(const std::string& baseDir, const std::string& productKey)
    : valid_(isSingleName(productKey) && !baseDir.empty()),
      folder_(folderFor(baseDir, productKey)),
      file_(folder_ + "/" + kFileName) {}

bool R_FileKeyStore::openOrCreate() {
    if (!valid_) return false;
    // Every user reads the store (an installation for all users records its
    // program there), whatever the file creation mask of the one who made it.
    if (::mkdir(folder_.c_str(), 0755) == 0)
        ::chmod(folder_.c_str(), 0755);
    else if (errno != EEXIST)
        return false;
    // Every write replaces the file through a temporary one in the folder,
    // which takes the file's permissions.
    if (::access(folder_.c_str(), W_OK) != 0) return false;
    int fd = ::open(file_.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::fchmod(fd, 0644);
    } else {
        if (errno != EEXIST) return false;
        fd = ::open(file_.path().c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
    }
    ::close(fd);
    return true;
}

bool R_FileKeyStore::exists() const { return valid_ && R_A_FileSystem::current().stamp(file_.path()).known(); }

bool R_FileKeyStore::read(std::string_view name, std::string& value) const {
    return valid_ && file_.get("", name, value);
}

bool R_FileKeyStore::write(std::string_view name, std::string_view value) {
    return valid_ && file_.set("", name, value);
}

bool R_FileKeyStore::removeValue(std::string_view name) { return valid_ && file_.erase("", name); }

bool R_FileKeyStore::valueNames(std::vector<std::string>& names) const {
    return exists() && file_.names("", names);
}

bool R_FileKeyStore::remove() {
    if (!valid_ || ::unlink(file_.path().c_str()) != 0) return false;
    ::rmdir(folder_.c_str());  // only when nothing else was put there
    return true;
}
