// Byte sink into a file, direct or atomic (see r_fileoutputstream.h).
#include "r_fileoutputstream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    buffer_.reset(new unsigned char[kBufferSize]);
    if (mode_ != Mode::Atomic) {
        fd_ = ::open(filename.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return;
    }
    target_ = replacedFile(filename);
    std::string pattern = target_ + kTempSuffix + "XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ >= 0) temp_ = pattern;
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
    if (committed_) return;
    if (mode_ == Mode::Atomic) {
        discard();
    } else if (fd_ >= 0) {
        // A direct write that is not committed still gets what was written.
        flush();
        closeFile();
    }
}

void R_FileOutputStream::putBytes(const unsigned char* bytes, size_t n) {
    if (fd_ < 0 || writeError_) return;
    if (faultAfter_ >= 0 && written_ + static_cast<long long>(n) > faultAfter_) {
        n = static_cast<size_t>(std::max(0LL, faultAfter_ - written_));
        writeError_ = true;  // after the bytes that still fit
    }
    written_ += static_cast<long long>(n);
    while (n > 0) {
        if (fill_ == kBufferSize && !flush()) return;
        size_t part = std::min(n, kBufferSize - fill_);
        std::memcpy(buffer_.get() + fill_, bytes, part);
        fill_ += part;
        bytes += part;
        n -= part;
    }
}

bool R_FileOutputStream::flush() {
    // Start the disk write of what is in the file so far every few buffers,
    // so that the fsync of commit waits only for the tail of a large file (a
    // scratch file is never synced, so it is left to the system).
    constexpr long long kStartWriteBack = 16 * static_cast<long long>(kBufferSize);
    if (mode_ != Mode::Scratch && inFile_ - writeBackStart_ >= kStartWriteBack) {
        ::sync_file_range(fd_, writeBackStart_, inFile_ - writeBackStart_, SYNC_FILE_RANGE_WRITE);
        writeBackStart_ = inFile_;
    }
    size_t done = 0;
    while (done < fill_) {
        ssize_t n = ::write(fd_, buffer_.get() + done, fill_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeError_ = true;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    inFile_ += static_cast<long long>(fill_);
    fill_ = 0;
    return true;
}

bool R_FileOutputStream::isOk() const { return !failed() && fd_ >= 0 && !writeError_; }

void R_FileOutputStream::closeFile() {
    if (fd_ >= 0 && ::close(fd_) != 0) writeError_ = true;
    fd_ = -1;
}

void R_FileOutputStream::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool R_FileOutputStream::commit() {
    if (committed_ || fd_ < 0) return false;
    bool ok = isOk() && flush() && (mode_ == Mode::Scratch || ::fsync(fd_) == 0);
    if (mode_ != Mode::Atomic) {
        closeFile();
        committed_ = true;
        return ok && !writeError_;
    }
    if (!ok) {
        discard();
        return false;
    }
    closeFile();
    if (writeError_) {
        discard();
        return false;
    }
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
