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
#include <filesystem>
#include <string>

#include "r_resolvedpath.h"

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

// Both stats are of one file.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A descriptor holding a flock on the file at path. The file is removed
// before the lock is released, so that no lock file is left behind, but only
// while the name still leads to it; a taker that locked the removed file sees
// so and tries again (lockExclusive).
class DescriptorLock final : public R_A_FileSystem::Lock {
public:
    DescriptorLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~DescriptorLock() override {
        if (isHeld()) ::unlink(path_.c_str());
        ::close(fd_);
    }
    bool isHeld() const override { return R_PosixFileSystem::namesOpenFile(path_, fd_); }

private:
    int fd_;
    std::string path_;
};

using LockRefusal = R_A_FileSystem::LockRefusal;

// A lock file is read only for locking: never through a link at its name,
// never waiting for a writer (a FIFO opens at once and is refused after).
constexpr int kLockOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Who must be able to open a lock file to lock it: its owner, and the group
// and the others where they may write guarded (its folder while it does not
// exist). The group's members need not have it as their own group, so the
// lock file takes guarded's group where the group may write (kept: -1).
struct LockAccess {
    mode_t mode = S_IRUSR | S_IWUSR;
    gid_t group = static_cast<gid_t>(-1);
};

LockAccess lockAccessFor(const std::string& guarded) {
    struct stat st;
    bool known = ::stat(guarded.c_str(), &st) == 0;
    if (!known) {
        std::filesystem::path folder = std::filesystem::path(guarded).parent_path();
        known = ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0;
    }
    LockAccess access;
    if (!known) return access;
    if (st.st_mode & S_IWGRP) {
        access.mode |= S_IRGRP;
        access.group = st.st_gid;
    }
    if (st.st_mode & S_IWOTH) access.mode |= S_IROTH;
    return access;
}

// Gives the lock file open as fd its group and mode where they differ; false
// when that was refused (only its owner may; for anyone else it is harmless).
bool openUp(int fd, const struct stat& st, const LockAccess& access) {
    bool ok = true;
    if (access.group != static_cast<gid_t>(-1) && st.st_gid != access.group)
        ok = ::fchown(fd, static_cast<uid_t>(-1), access.group) == 0;
    if ((st.st_mode & access.mode) != access.mode)
        ok = ::fchmod(fd, (st.st_mode & 07777) | access.mode) == 0 && ok;
    return ok;
}

// Why an existing lock file could not be opened, by the error of open.
LockRefusal refusalOfOpen(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return LockRefusal::NotPermitted;
        default: return LockRefusal::NotPlainFile;  // ELOOP (a link), ENXIO (a socket), ...
    }
}

// Opens the lock file at path, creating it for access when it is missing;
// -1 and refusal set when it cannot be used.
int openLockFile(const std::string& path, const LockAccess& access, LockRefusal& refusal) {
    for (;;) {
        int fd = ::open(path.c_str(), kLockOpenFlags | O_CREAT | O_EXCL, access.mode);
        if (fd >= 0) {
            // The creation mask may have taken bits away.
            struct stat made {};
            if (::fstat(fd, &made) == 0) openUp(fd, made, access);
            return fd;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) {
            refusal = LockRefusal::CannotCreate;
            return -1;
        }
        fd = ::open(path.c_str(), kLockOpenFlags);
        if (fd < 0) {
            if (errno == ENOENT || errno == EINTR) continue;  // removed meanwhile: make it again
            refusal = refusalOfOpen(errno);
            return -1;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            refusal = LockRefusal::NotPlainFile;
            return -1;
        }
        // One left by this user under another creation mask is opened up.
        openUp(fd, st, access);
        return fd;
    }
}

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
    s.links = static_cast<long long>(st.st_nlink);
    return s;
}

std::string R_PosixFileSystem::linkedFile(const std::string& path) {
    std::string resolved = resolvedPath(path);
    return resolved.empty() ? path : resolved;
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

std::unique_ptr<R_A_FileSystem::Lock> R_PosixFileSystem::lockExclusive(const std::string& path, bool wait,
                                                                       const std::string& guarded,
                                                                       LockRefusal* refusal) {
    LockRefusal why = LockRefusal::None;
    const LockAccess access = lockAccessFor(guarded);
    for (;;) {
        int fd = openLockFile(path, access, why);
        if (fd < 0) break;
        int r;
        do r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            // Held by another, or a file system that takes no locks at all
            // (ENOLCK, EINVAL): the user is told which.
            why = errno == EWOULDBLOCK ? LockRefusal::Held
                  : errno == EACCES || errno == EPERM ? LockRefusal::NotPermitted
                                                      : LockRefusal::NotSupported;
            ::close(fd);
            break;
        }
        // The holder before may have removed the file while this one waited:
        // the lock counts only on the file that the name still leads to.
        if (namesOpenFile(path, fd)) return std::make_unique<DescriptorLock>(fd, path);
        ::close(fd);
    }
    if (refusal) *refusal = why;
    return nullptr;
}

bool R_PosixFileSystem::namesOpenFile(const std::string& path, int fd) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named);
}
