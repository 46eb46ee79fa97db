// One accepted TCP connection of the local HTTP server: reading the request
// with a timeout, sending the reply without SIGPIPE, shutting down.
// Invariant: fd is open from construction until close() or destruction;
// shutdownBoth() may be called from another thread to end a blocked read.
#pragma once

#include <cstdint>

#include "r_a_bytechannel.h"

class R_TcpConnection : public R_A_ByteChannel {
public:
    // Takes ownership of a connected, non-blocking socket.
    explicit R_TcpConnection(int fd);
    ~R_TcpConnection() override;
    R_TcpConnection(const R_TcpConnection&) = delete;
    R_TcpConnection& operator=(const R_TcpConnection&) = delete;

    // The peer's IPv4 address in host byte order; 0 when unknown.
    uint32_t peerAddress() const;
    // True when the peer is exactly 127.0.0.1.
    bool isFromLocalHost() const;

    // Reads what is there, waiting up to timeoutMs for the first byte.
    // Returns the number of bytes (1..size), 0 when the peer closed its side,
    // -1 on an error or when the time passed without data.
    int receive(char* buffer, int size, int timeoutMs);
    // What has arrived, without waiting: the number of bytes (1..size), 0
    // when the peer closed its side, -1 on an error, kNothingYet when no
    // byte is there.
    static constexpr int kNothingYet = -2;
    int receiveAvailable(char* buffer, int size);
    // Sends everything; a send that would block waits up to the send timeout
    // for the socket to become writable. A peer that has gone gives false,
    // never SIGPIPE.
    bool sendAll(const char* data, size_t length) override;
    int lastError() const override;

    // Time one blocked send may wait for the socket to drain (1 s by default).
    void setSendTimeout(int ms) { sendTimeoutMs_ = ms; }
    // Shuts the connection down in both directions; a blocked receive returns.
    void shutdownBoth();
    // Shuts down and closes the socket; further calls fail.
    void close();

private:
    friend class R_TcpListener;  // polls the socket with the listener's
    int fd_;
    int error_ = 0;
    int sendTimeoutMs_ = 1000;
};
