// Self-pipe used to stop the server's accept loop and the instance channel's
// loop from any thread or from a signal handler.
#include "r_wakepipe.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

R_WakePipe::R_WakePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = errno;
        return;
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
}

R_WakePipe::~R_WakePipe() {
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
}

void R_WakePipe::wake() noexcept {
    if (writeFd_ < 0) return;
    int saved = errno;
    char byte = 1;
    // A full pipe (EAGAIN) is already readable; nothing else can go wrong here.
    ssize_t written = ::write(writeFd_, &byte, 1);
    (void)written;
    errno = saved;
}

bool R_WakePipe::isWoken() const {
    if (readFd_ < 0) return false;
    pollfd p{readFd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

R_WakePipe::Wait R_WakePipe::waitReadable(int fd) const {
    for (;;) {
        pollfd p[2] = {{readFd_, POLLIN, 0}, {fd, POLLIN, 0}};
        int r = ::poll(p, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        if (p[0].revents & POLLIN) return Wait::Woken;
        if (p[1].revents & POLLIN) return Wait::Readable;
        if (p[1].revents & (POLLERR | POLLNVAL)) {
            errno = EBADF;
            return Wait::Failed;
        }
    }
}
