// Byte sink into a file, direct or atomic (see r_fileoutputstream.h).
#include "r_fileoutputstream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "r_assert.h"

namespace {
// A temporary file is named after its target plus this and six characters.
const std::string kTempSuffix = ".tmp-";

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

R_FileOutputStream::R_FileOutputStream(const std::string& filename, Mode mode)
    : target_(filename), mode_(mode) {
    R_REQUIRE(!filename.empty(), "filename && strlen((char*)filename) > 0");
    if (mode_ != Mode::Atomic) {
        file_ = std::fopen(filename.c_str(), "wb");
        return;
    }
    target_ = replacedFile(filename);
    std::string pattern = target_ + kTempSuffix + "XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return;
    }
    temp_ = pattern;
}

std::string R_FileOutputStream::replacedFile(const std::string& filename) {
    // A link is kept: the file it leads to is the one replaced, and the
    // temporary file goes beside that file so that the rename stays in one
    // file system.
    struct stat st;
    if (::lstat(filename.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(filename.c_str(), nullptr)) {
            std::string target = real;
            ::free(real);
            return target;
        }
    }
    return filename;
}

int R_FileOutputStream::removeStaleTemporaries(const std::string& filename) {
    std::string target = replacedFile(filename);
    std::string folder = folderOf(target);
    size_t slash = target.rfind('/');
    std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + kTempSuffix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string path = folder + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

R_FileOutputStream::~R_FileOutputStream() {
    if (!committed_) {
        if (mode_ == Mode::Atomic)
            discard();
        else if (file_)
            std::fclose(file_);
    }
}

void R_FileOutputStream::putByte(unsigned char b) {
    if (!file_ || writeError_) return;
    if (faultAfter_ >= 0 && written_ >= faultAfter_) {
        writeError_ = true;
        return;
    }
    if (std::fputc(b, file_) == EOF) writeError_ = true;
    ++written_;
}

bool R_FileOutputStream::isOk() const { return !failed() && file_ && !writeError_ && !std::ferror(file_); }

void R_FileOutputStream::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool R_FileOutputStream::commit() {
    if (committed_ || !file_) return false;
    bool ok = isOk() && std::fflush(file_) == 0 && (mode_ == Mode::Scratch || ::fsync(::fileno(file_)) == 0);
    if (mode_ != Mode::Atomic) {
        ok = (std::fclose(file_) == 0) && ok;
        file_ = nullptr;
        committed_ = true;
        return ok;
    }
    if (!ok) {
        discard();
        return false;
    }
    if (std::fclose(file_) != 0) {
        file_ = nullptr;
        discard();
        return false;
    }
    file_ = nullptr;
    if (check_ && !check_(temp_)) {
        discard();
        return false;
    }
    // Keep the permissions of the file being replaced.
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) ::chmod(temp_.c_str(), st.st_mode & 07777);
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    temp_.clear();
    committed_ = true;
    syncFolder(folderOf(target_));
    return true;
}
