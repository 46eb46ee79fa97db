// Single-instance channel over a Unix-domain stream socket. The second start
// writes its argument and a zero byte and shuts down its sending side; the
// first reads to the end, delivers the argument and, once it has been taken,
// answers with one byte and the text of its answer, then closes. A first that
// did not take it closes without answering.
// A connection that closes without the zero byte (such as the probe of
// claim()) delivers nothing. The role of First goes with an flock() on the
// lock file beside the socket, which the kernel lets go of when the program
// ends in any way, so a socket file found while nobody holds the lock is
// stale. The First removes the socket file, then the lock file, then lets
// go of the lock.
#include "r_instancechannel.h"
#include "r_platformpaths.h"
#include "r_posixfilesystem.h"
#include "r_pathutil.h"
#include "r_scopedumask.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

namespace {

constexpr char kAck = 1;
// How often a start that found the lock held looks whether its holder listens.
constexpr auto kListenPoll = std::chrono::milliseconds(10);

bool makeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// A connected socket to path, or -1 with errno set.
int connectTo(const std::string& path) {
    sockaddr_un addr;
    if (!makeAddress(path, addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

bool waitFor(int fd, short events, int timeoutMs = R_InstanceChannel::kTimeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

// True when the partner has closed its end of the connection altogether.
bool partnerGone(int fd) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

// The lock file, opened (made when missing) as a regular file of this user
// that only this user can use; -1 with errno set otherwise.
int openLockFile(const std::string& path) {
    int fd = -1;
    {
        R_ScopedUmask privateFile(0077);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// True when this start now holds the lock on the file at path, through fd;
// false with errno EWOULDBLOCK when another start holds it. A holder removes
// the file as it ends: a lock on a file no longer at path decides nothing,
// and the file there now is opened (made) and tried instead.
bool takeLock(int& fd, const std::string& path) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (R_PosixFileSystem::namesOpenFile(path, fd)) return true;
        ::close(fd);
        fd = openLockFile(path);
        if (fd < 0) return false;
    }
}

}  // namespace

std::string R_InstanceChannel::userFolder(const std::string& parent) {
    std::string folder = parent;
    addBackslash(folder);
    folder += "pelam2002-" + std::to_string(getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    // Another user may have made the name first: only a real folder of this
    // user that no one else can write to will do.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return std::string();
    return folder + "/";
}

std::string R_InstanceChannel::defaultPath(const std::string& registryKey) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime && *runtime) {
        folder = runtime;
        addBackslash(folder);
    } else {
        folder = userFolder(getSystemTempDir());
        if (folder.empty()) return std::string();  // claim() fails: no channel
    }
    std::string key = registryKey;
    for (char& c : key)
        if (c == '/') c = '_';
    return folder + key + "-" + std::to_string(getuid()) + ".socket";
}

std::string R_InstanceChannel::absoluteArgument(const std::string& argument) {
    if (argument.empty() || argument.front() == '/') return argument;
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return argument;
    return (cwd / argument).string();
}

bool R_InstanceChannel::isHeld(const std::string& socketPath) {
    sockaddr_un addr;
    if (!makeAddress(socketPath, addr)) return false;
    // Non-blocking: a listener that no longer accepts (a program shutting
    // down) has a full queue, which answers EAGAIN instead of blocking.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int result = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int error = errno;
    ::close(fd);
    return result == 0 || error == EAGAIN || error == EINPROGRESS;
}

R_InstanceChannel::R_InstanceChannel(std::string socketPath) : path_(std::move(socketPath)) {}

R_InstanceChannel::~R_InstanceChannel() {
    if (fd_ >= 0) ::close(fd_);
    if (role_ == Role::First) {
        // Both files have gone before the next start can take the lock.
        ::unlink(path_.c_str());
        ::unlink(lockPath().c_str());
    }
    if (lockFd_ >= 0) ::close(lockFd_);
}

R_InstanceChannel::Role R_InstanceChannel::fail(int error) {
    error_ = error;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    role_ = Role::Failed;
    return role_;
}

R_InstanceChannel::Role R_InstanceChannel::claim() {
    if (role_ != Role::Unclaimed) return role_;
    sockaddr_un addr;
    // No path: no folder of the user's could be had (defaultPath).
    if (path_.empty()) return fail(EACCES);
    if (!makeAddress(path_, addr)) return fail(ENAMETOOLONG);
    if (!wake_.isOk()) return fail(wake_.error());
    lockFd_ = openLockFile(lockPath());
    if (lockFd_ < 0) return fail(errno);
    if (takeLock(lockFd_, lockPath())) return becomeFirst(addr);
    if (errno != EWOULDBLOCK) return fail(errno);
    return awaitFirst();
}

// Holding the lock: a socket file found now was left by a program that has
// ended, and is replaced.
R_InstanceChannel::Role R_InstanceChannel::becomeFirst(const sockaddr_un& addr) {
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return fail(EPERM);
        ::unlink(path_.c_str());
    } else if (errno != ENOENT) {
        return fail(errno);
    }
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return fail(errno);
    int bound = 0, bindError = 0;
    {
        R_ScopedUmask privateSocket(0077);
        bound = ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        bindError = errno;
    }
    if (bound != 0) return fail(bindError);
    if (::listen(fd_, 8) != 0) {
        int e = errno;
        ::unlink(path_.c_str());
        return fail(e);
    }
    role_ = Role::First;
    return role_;
}

// Another start holds the lock: it is the first once it listens, which it
// does a moment after taking the lock. When it lets go of the lock first
// (it ended), this start takes its place.
R_InstanceChannel::Role R_InstanceChannel::awaitFirst() {
    sockaddr_un addr;
    makeAddress(path_, addr);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    for (;;) {
        int probe = connectTo(path_);
        if (probe >= 0) {
            ::close(probe);
            ::close(lockFd_);
            lockFd_ = -1;
            role_ = Role::Second;
            return role_;
        }
        if (errno != ECONNREFUSED && errno != ENOENT) return fail(errno);
        if (takeLock(lockFd_, lockPath())) return becomeFirst(addr);
        if (errno != EWOULDBLOCK) return fail(errno);
        if (std::chrono::steady_clock::now() >= end) return fail(ETIMEDOUT);
        std::this_thread::sleep_for(kListenPoll);
    }
}

bool R_InstanceChannel::handOver(const std::string& argument, std::string* reply) {
    if (role_ != Role::Second) return false;
    int fd = connectTo(path_);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    std::string message = absoluteArgument(argument) + '\0';
    bool ok = true;
    size_t sent = 0;
    while (ok && sent < message.size()) {
        ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    char ack = 0;
    // The first answers once it has taken the argument, which may wait for
    // the end of its start-up.
    ok = ok && ::shutdown(fd, SHUT_WR) == 0 && waitFor(fd, POLLIN, kAnswerTimeoutMs) &&
         ::recv(fd, &ack, 1, 0) == 1 && ack == kAck;
    if (!ok) error_ = errno ? errno : EPROTO;
    std::string answer;
    char buffer[512];
    while (ok && answer.size() <= kMaxArgument && waitFor(fd, POLLIN)) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    if (reply) *reply = answer.substr(0, kMaxArgument);
    ::close(fd);
    return ok;
}

void R_InstanceChannel::serve(const std::function<bool(const std::string&)>& onArgument) {
    serveAnswering([&onArgument](const std::string& argument) -> std::optional<std::string> {
        if (onArgument && !onArgument(argument)) return std::nullopt;
        return std::string();
    });
}

void R_InstanceChannel::serveAnswering(
    const std::function<std::optional<std::string>(const std::string&)>& onArgument) {
    if (role_ != Role::First) return;
    for (;;) {
        R_WakePipe::Wait wait = wake_.waitReadable(fd_);
        if (wait != R_WakePipe::Wait::Readable) {
            if (wait == R_WakePipe::Wait::Failed) error_ = errno;
            return;
        }
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        receiveOne(client, onArgument);
        ::close(client);
    }
}

void R_InstanceChannel::receiveOne(
    int client, const std::function<std::optional<std::string>(const std::string&)>& onArgument) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) return;
    std::string argument;
    char buffer[1024];
    for (;;) {
        if (!waitFor(client, POLLIN)) return;
        ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        if (n == 0) break;
        argument.append(buffer, static_cast<size_t>(n));
        if (argument.size() > kMaxArgument + 1) return;
    }
    if (argument.empty() || argument.find('\0') != argument.size() - 1) return;
    argument.pop_back();
    // A second start that stopped waiting has told its user that the
    // argument was not taken: it is not shown after all.
    if (partnerGone(client)) return;
    std::optional<std::string> taken = onArgument ? onArgument(argument) : std::string();
    if (!taken) return;  // the second learns it from the closed connection
    std::string answer(1, kAck);
    answer += taken->substr(0, kMaxArgument);
    size_t sent = 0;
    while (sent < answer.size() && waitFor(client, POLLOUT)) {
        ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
}
