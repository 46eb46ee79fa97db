// The listening TCP socket of the local HTTP server, bound to the loopback
// address only, with a wake pipe so that the accept loop can be stopped from
// any thread or a signal handler.
// States: closed -> listening (open succeeded) -> closed (destruction);
// stop() only wakes waitForConnection(), the socket stays open.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "r_tcpconnection.h"
#include "r_wakepipe.h"

class R_TcpListener {
public:
    // The step of open() that failed.
    enum class Step { None, Socket, Bind, Listen, Wake };
    enum class Wait { Connection, Stopped, Failed };

    R_TcpListener() = default;
    ~R_TcpListener();
    R_TcpListener(const R_TcpListener&) = delete;
    R_TcpListener& operator=(const R_TcpListener&) = delete;

    // Creates the socket (SO_REUSEADDR), binds it to the loopback address
    // (IPv4, host byte order; 127.0.0.1 unless given) on the port (0 picks a
    // free port; outside 0..65535 fails at Bind with EINVAL) and listens.
    // False on failure: failedStep() and error() (errno) tell why.
    bool open(int port, int backlog, uint32_t address = kLoopback);
    static constexpr uint32_t kLoopback = 0x7F000001;
    Step failedStep() const { return failed_; }
    int error() const { return error_; }
    // The port actually bound; 0 before a successful open.
    int port() const { return port_; }
    // The address bound (host byte order).
    uint32_t address() const { return address_; }

    // Blocks until a connection is pending or stop() was called.
    Wait waitForConnection();
    // Blocks until a connection is pending, one of the open connections has
    // bytes (or an end or error) to read, stop() was called, or timeoutMs
    // passed (-1 waits without limit). readable gets one flag per connection;
    // pending tells whether a connection waits to be accepted. Stopped wins
    // over everything else; Failed when poll fails (errno in error()).
    Wait waitForEvents(const std::vector<const R_TcpConnection*>& connections, int timeoutMs,
                       std::vector<char>& readable, bool& pending);
    // True when accept() found nothing more to accept (rather than failing).
    bool nothingToAccept() const;
    // Accepts one pending connection; nullptr when none could be accepted
    // (error() then holds errno).
    std::unique_ptr<R_TcpConnection> accept();
    // Ends waitForConnection() now and every later call. Async-signal-safe.
    void stop() noexcept { wake_.wake(); }
    // Wakes the current or next waitForEvents() once (it returns Connection,
    // maybe with nothing to read or accept), so that the loop looks at work
    // that another thread handed it.
    void notify() noexcept;
    bool isStopped() const { return wake_.isWoken(); }

private:
    bool fail(Step step, int error);

    int fd_ = -1;
    int port_ = 0;
    uint32_t address_ = kLoopback;
    Step failed_ = Step::None;
    int error_ = 0;
    R_WakePipe wake_;
    int notice_ = -1;  // eventfd of notify(), drained by waitForEvents
};
