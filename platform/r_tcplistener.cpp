// Listening socket over POSIX sockets: loopback only, non-blocking accept,
// stop through the wake pipe.
#include "r_tcplistener.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// The wake pipe member closes its own descriptors in its destructor, so only the socket and the
// eventfd are closed here.
R_TcpListener::~R_TcpListener() {
    if (fd_ >= 0) ::close(fd_);
    if (notice_ >= 0) ::close(notice_);
}

// Closing the socket and setting fd_ to -1 makes waitForConnection, waitForEvents and accept
// report failure until a later open succeeds. notice_ is kept for reuse.
bool R_TcpListener::fail(Step step, int error) {
    failed_ = step;
    error_ = error;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

bool R_TcpListener::open(int port, int backlog, uint32_t address) {
    if (!wake_.isOk()) return fail(Step::Wake, wake_.error());
    // The eventfd is made once and reused by later opens. It is non-blocking, so the drain in
    // waitForEvents never blocks.
    if (notice_ < 0) notice_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (notice_ < 0) return fail(Step::Wake, errno);
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return fail(Step::Socket, errno);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // These checks run after the socket exists, so fail closes it. The top byte must be 127:
    // 0x7F000001 passes, while 0x0A000001 fails at Bind with EINVAL.
    if (port < 0 || port > 65535 || (address >> 24) != 127) return fail(Step::Bind, EINVAL);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail(Step::Bind, errno);
    if (::listen(fd_, backlog) != 0) return fail(Step::Listen, errno);
    // getsockname yields the port the kernel picked when port was 0. Its failure is reported as
    // Step::Bind.
    socklen_t len = sizeof addr;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return fail(Step::Bind, errno);
    port_ = ntohs(addr.sin_port);
    address_ = address;
    // Success clears any step and errno left by an earlier failed open.
    failed_ = Step::None;
    error_ = 0;
    return true;
}

R_TcpListener::Wait R_TcpListener::waitForConnection() {
    if (fd_ < 0) return Wait::Failed;
    // R_WakePipe lets a wake win over a pending connection, so a stopped listener never reports
    // Connection here.
    switch (wake_.waitReadable(fd_)) {
        case R_WakePipe::Wait::Readable: return Wait::Connection;
        case R_WakePipe::Wait::Woken: return Wait::Stopped;
        // errno comes from waitReadable: the poll error, or EBADF for a broken socket.
        default: error_ = errno; return Wait::Failed;
    }
}

R_TcpListener::Wait R_TcpListener::waitForEvents(const std::vector<const R_TcpConnection*>& connections,
                                                 int timeoutMs, std::vector<char>& readable, bool& pending) {
    // readable is sized and zeroed before any early return, so a caller may index it whatever the
    // result.
    readable.assign(connections.size(), 0);
    pending = false;
    if (fd_ < 0) return Wait::Failed;
    std::vector<pollfd> fds;
    fds.reserve(connections.size() + 3);
    // Slots 0, 1 and 2 are fixed as wake pipe, listener and eventfd. Connection i sits at slot i +
    // 3.
    fds.push_back({wake_.readFd(), POLLIN, 0});
    fds.push_back({fd_, POLLIN, 0});
    fds.push_back({notice_, POLLIN, 0});
    for (const R_TcpConnection* c : connections) fds.push_back({c->fd_, POLLIN, 0});
    int r;
    do {
        r = ::poll(fds.data(), fds.size(), timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        error_ = errno;
        return Wait::Failed;
    }
    // On a stop, readable stays all zero and pending stays false.
    if (fds[0].revents & POLLIN) return Wait::Stopped;
    pending = (fds[1].revents & POLLIN) != 0;
    // One read empties the eventfd counter however many notify calls came: three calls add 3, and
    // a single read returns 3 and resets it to 0.
    if (fds[2].revents & POLLIN) {
        uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(notice_, &count, sizeof count);
    }
    // Any revents counts, including POLLHUP or POLLERR, so a closed or failed peer also shows as
    // readable.
    for (size_t i = 0; i < connections.size(); ++i) readable[i] = fds[i + 3].revents != 0;
    return Wait::Connection;
}

bool R_TcpListener::nothingToAccept() const { return error_ == EAGAIN || error_ == EWOULDBLOCK; }

std::unique_ptr<R_TcpConnection> R_TcpListener::accept() {
    if (fd_ < 0) return nullptr;
    for (;;) {
        // The listening socket is non-blocking, so with nothing pending accept4 fails with EAGAIN
        // or EWOULDBLOCK, which nothingToAccept tells apart from a real failure.
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) return std::make_unique<R_TcpConnection>(client);
        if (errno == EINTR) continue;
        error_ = errno;
        return nullptr;
    }
}

void R_TcpListener::notify() noexcept {
    // errno is saved and restored so that a caller interrupted by a signal handler sees its own
    // errno. A failed write is ignored.
    int saved = errno;
    uint64_t one = 1;
    if (notice_ >= 0) [[maybe_unused]] ssize_t n = ::write(notice_, &one, sizeof one);
    errno = saved;
}
