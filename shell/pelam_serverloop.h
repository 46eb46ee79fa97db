// The accept loop of the local HTTP server, which stands in for the window's
// message loop when there is no window: it accepts local connections and
// serves each on a short-lived thread of its own, until stop().
// Invariants: every started thread is joined before run() returns; a
// connection is shut down by stop() only while its thread still holds it.
#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "pelam_serverconnection.h"
#include "pelam_serversocket.h"

class Pelam_ServerLoop {
public:
    // At most this many connections are served at once; further ones wait in
    // the listen queue until a thread ends.
    static constexpr size_t kMaxConnections = 64;

    // Connections that cannot be accepted are logged to the connection's log.
    Pelam_ServerLoop(Pelam_ServerSocket& socket, const Pelam_ServerConnection& connection);
    ~Pelam_ServerLoop();
    Pelam_ServerLoop(const Pelam_ServerLoop&) = delete;
    Pelam_ServerLoop& operator=(const Pelam_ServerLoop&) = delete;

    // Accepts and serves connections until stop(); then shuts down the
    // connections still open and joins their threads. True after stop();
    // false when the socket does not listen or waiting on it failed (the
    // program cannot serve pages any more).
    bool run();
    // Makes run() end. Async-signal-safe, so a SIGINT or SIGTERM handler may
    // call it; callable before run() starts.
    void stop() noexcept { socket_.listener().stop(); }

private:
    struct Worker {
        std::thread thread;
        std::unique_ptr<R_TcpConnection> connection;
        bool done = false;
    };

    void start(std::unique_ptr<R_TcpConnection> connection);
    void reapFinished();
    bool waitForFreeSlot();
    void shutDownAll();

    Pelam_ServerSocket& socket_;
    const Pelam_ServerConnection& connection_;
    std::mutex mutex_;  // guards workers_ and each worker's done flag and connection
    std::condition_variable finished_;
    std::list<Worker> workers_;
    size_t active_ = 0;
};
