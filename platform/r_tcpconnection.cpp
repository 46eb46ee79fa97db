// Client side of one server connection over a POSIX socket. The socket is
// non-blocking; waits are done with poll so that every wait has a limit.
#include "r_tcpconnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "r_socketerror.h"

R_TcpConnection::R_TcpConnection(int fd) : fd_(fd) {}

R_TcpConnection::~R_TcpConnection() { close(); }

uint32_t R_TcpConnection::peerAddress() const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // getpeername fails on an unconnected socket, so 0 then means unknown.
    if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    // Only IPv4 peers give an address; an IPv6 peer, even ::1, gives 0 and so is never local.
    if (addr.sin_family != AF_INET) return 0;
    return ntohl(addr.sin_addr.s_addr);
}

bool R_TcpConnection::isFromLocalHost() const { return peerAddress() == INADDR_LOOPBACK; }

int R_TcpConnection::receive(char* buffer, int size, int timeoutMs) {
    if (fd_ < 0 || size <= 0) return -1;
    for (;;) {
        // The socket is non-blocking: recv is tried first and poll is used only when nothing has
        // arrived, then recv is tried again.
        ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(size), 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error_ = errno;
            return -1;
        }
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, timeoutMs);
        // An interrupted poll starts again with the whole timeout.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // A timeout is kept as ETIMEDOUT so lastError reports it like any other socket error.
            error_ = r == 0 ? ETIMEDOUT : errno;
            return -1;
        }
    }
}

int R_TcpConnection::receiveAvailable(char* buffer, int size) {
    if (fd_ < 0 || size <= 0) return -1;
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(size), 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
        error_ = errno;
        return -1;
    }
}

bool R_TcpConnection::sendAll(const char* data, size_t length) {
    if (fd_ < 0) {
        error_ = ENOTCONN;
        return false;
    }
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
        ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A send that accepts zero bytes is taken as a peer that has gone and recorded as EPIPE.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            error_ = n == 0 ? EPIPE : errno;
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        int r = ::poll(&p, 1, sendTimeoutMs_);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            error_ = r == 0 ? ETIMEDOUT : errno;
            return false;
        }
    }
    return true;
}

// error_ holds errno values; they are mapped to WinSock numbers so the log texts match, 0 staying
// 0.
int R_TcpConnection::lastError() const { return R_SocketError::winSockCode(error_); }

void R_TcpConnection::shutdownBoth() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void R_TcpConnection::close() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // -1 marks the socket closed, so later calls fail early and the destructor closes nothing a
    // second time.
    fd_ = -1;
}
