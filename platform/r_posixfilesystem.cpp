// R_PosixFileSystem (see r_posixfilesystem.h).
#include "r_posixfilesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {
// A file descriptor open for writing.
class DescriptorFile final : public R_A_FileSystem::File {
public:
    explicit DescriptorFile(int fd) : fd_(fd) {}
    ~DescriptorFile() override { close(); }

    bool write(const unsigned char* bytes, size_t n) override {
        size_t done = 0;
        while (done < n) {
            ssize_t w = ::write(fd_, bytes + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<size_t>(w);
        }
        return true;
    }
    void startWriteBack(long long offset, long long length) override {
        ::sync_file_range(fd_, offset, length, SYNC_FILE_RANGE_WRITE);
    }
    bool sync() override { return ::fsync(fd_) == 0; }
    bool close() override {
        if (fd_ < 0) return true;
        bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

// A descriptor holding a flock on the file at path. The file is removed
// before the lock is released, so that no lock file is left behind; a taker
// that locked the removed file sees so and tries again (lockExclusive).
class DescriptorLock final : public R_A_FileSystem::Lock {
public:
    DescriptorLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~DescriptorLock() override {
        ::unlink(path_.c_str());
        ::close(fd_);
    }

private:
    int fd_;
    std::string path_;
};

std::unique_ptr<R_A_FileSystem::File> fileOf(int fd) {
    if (fd < 0) return nullptr;
    return std::make_unique<DescriptorFile>(fd);
}
}  // namespace

std::unique_ptr<R_A_FileSystem::File> R_PosixFileSystem::create(const std::string& path) {
    return fileOf(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

std::unique_ptr<R_A_FileSystem::File> R_PosixFileSystem::createTemporary(const std::string& prefix,
                                                                         std::string& path) {
    std::string pattern = prefix + "XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) path = pattern;
    return fileOf(fd);
}

R_A_FileSystem::Stamp R_PosixFileSystem::stamp(const std::string& path) {
    struct stat st;
    Stamp s;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<long long>(st.st_size);
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

std::string R_PosixFileSystem::linkedFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target = real;
            ::free(real);
            return target;
        }
    }
    return path;
}

bool R_PosixFileSystem::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool R_PosixFileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool R_PosixFileSystem::link(const std::string& existing, const std::string& name) {
    // No flags: a symbolic link at existing gets the second name itself.
    return ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, name.c_str(), 0) == 0;
}

bool R_PosixFileSystem::setMode(const std::string& path, unsigned mode) {
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool R_PosixFileSystem::copyPermissions(const std::string& from, const std::string& to) {
    struct stat st;
    if (::stat(from.c_str(), &st) != 0) return errno == ENOENT;  // nothing to keep
    return ::chmod(to.c_str(), st.st_mode & 07777) == 0;
}

bool R_PosixFileSystem::syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: folders cannot be synced here
    ::close(fd);
    return ok;
}

std::vector<std::string> R_PosixFileSystem::ownFilesIn(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat st;
        std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

std::unique_ptr<R_A_FileSystem::Lock> R_PosixFileSystem::lockExclusive(const std::string& path, bool wait) {
    for (;;) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) return nullptr;
        int r;
        do r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            ::close(fd);
            return nullptr;
        }
        // The holder before may have removed the file while this one waited:
        // the lock counts only on the file that the name still leads to.
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return std::make_unique<DescriptorLock>(fd, path);
        ::close(fd);
    }
}
