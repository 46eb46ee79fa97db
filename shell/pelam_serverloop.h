// The accept loop of the local HTTP server, which stands in for the window's
// message loop when there is no window. One thread accepts connections and
// reads their requests, all at once and without waiting on any one of them;
// each request read (whole, too large or out of time) is served by a pool of
// serving threads, started as requests need them up to kMaxServing and kept
// until stop(). A connection whose reply allows it is kept: its serving
// thread waits a moment (kLingerMs) for the next request, which a browser
// loading a page's pictures or a benchmark sends at once, and serves it
// itself; otherwise the connection goes back to the loop to wait for its
// next request, and one that stays silent for the request deadline is closed
// without a word.
// Invariants: a connection is in exactly one place: being read by the loop,
// queued for serving, held by one serving thread, or handed back to the loop;
// every thread started is joined before run() returns; a connection is shut
// down by stop() only while a serving thread holds it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pelam_serverconnection.h"
#include "pelam_serversocket.h"

class Pelam_ServerLoop {
public:
    // At most this many requests are served at once; further ones that have
    // been read wait in a queue.
    static constexpr size_t kMaxServing = 64;
    // At most this many connections are read at once. A new connection then
    // takes the place of the one silent longest (no byte since it came or
    // since its last byte), one not yet answered before a kept one; a
    // connection younger than kGraceMs is never dropped, so a request sent
    // right after connecting is read whatever else connects meanwhile. When
    // every connection is that young, the new one is closed, unless its
    // request came whole with it (then it needs no place).
    static constexpr size_t kMaxReading = 512;
    static constexpr int kGraceMs = 50;
    // The time a request has from its connection (or the end of the reply
    // before it on the same connection) to its last byte.
    static constexpr int kRequestDeadlineMs = 5000;
    // How long a serving thread waits on a kept connection for a whole next
    // request before it hands the connection back to the loop.
    static constexpr int kLingerMs = 2;

    // Connections that cannot be accepted are logged to the connection's log.
    Pelam_ServerLoop(Pelam_ServerSocket& socket, const Pelam_ServerConnection& connection);
    ~Pelam_ServerLoop();
    Pelam_ServerLoop(const Pelam_ServerLoop&) = delete;
    Pelam_ServerLoop& operator=(const Pelam_ServerLoop&) = delete;

    // Limits other than the defaults (tests); set before run().
    void setRequestDeadline(int ms) { deadline_ = std::chrono::milliseconds(ms); }
    void setMaxReading(size_t n) { maxReading_ = n; }
    void setGracePeriod(int ms) { grace_ = std::chrono::milliseconds(ms); }

    // Accepts, reads and serves until stop(); then closes the connections
    // being read or queued, shuts down those being served and joins their
    // threads. True after stop(); false when the socket does not listen or
    // waiting on it failed (the program cannot serve pages any more).
    bool run();
    // Makes run() end. Async-signal-safe, so a SIGINT or SIGTERM handler may
    // call it; callable before run() starts.
    void stop() noexcept { socket_.listener().stop(); }

private:
    using Clock = std::chrono::steady_clock;

    // A connection whose request is being read by the loop. A kept one has
    // been answered before; while it has sent nothing it is idle, and its
    // end or deadline closes it without a reply or a log line.
    struct Reading {
        std::unique_ptr<R_TcpConnection> connection;
        std::string request;
        Clock::time_point deadline;
        bool kept = false;
        Clock::time_point since;  // accepted, or handed back after a reply
        Clock::time_point heard;  // since, or the last byte read
    };
    // A request read and waiting for, or held by, a serving thread. Bytes
    // that came after the request belong to the next one on the connection.
    struct Job {
        std::unique_ptr<R_TcpConnection> connection;
        std::string request;
        Pelam_ServerConnection::Read read;
        std::string next;
    };
    // A connection that a serving thread hands back after a kept reply.
    struct Returned {
        std::unique_ptr<R_TcpConnection> connection;
        std::string next;
    };
    struct Worker {
        std::thread thread;
        R_TcpConnection* serving = nullptr;  // the connection being served
    };

    void acceptAll();
    // Drops a connection to make room for a new one when the table is full;
    // false when none may be dropped (the new one is then closed).
    bool makeRoom(Clock::time_point now);
    // Reads what a connection has; true when its request is done with.
    bool readFrom(Reading& reading);
    // Hands a complete, too large or ended request to the pool; false (and
    // nothing handed) while it is still partial.
    bool handOver(Reading& reading, bool ended);
    void takeReturned();
    void expire(Clock::time_point now);
    int waitTime(Clock::time_point now) const;
    void finish(Reading& reading, Pelam_ServerConnection::Read read);
    void work(Worker* worker);
    // Serves the job and, while the connection is kept and its next request
    // comes whole within kLingerMs, that one too; true when the connection
    // is kept (job.next then holds what came of the next request).
    bool serveKept(Job& job);
    void shutDownAll();

    Pelam_ServerSocket& socket_;
    const Pelam_ServerConnection& connection_;
    Clock::duration deadline_ = std::chrono::milliseconds(kRequestDeadlineMs);
    size_t maxReading_ = kMaxReading;
    Clock::duration grace_ = std::chrono::milliseconds(kGraceMs);
    std::list<Reading> reading_;  // loop thread only, oldest first

    std::mutex mutex_;  // guards what follows
    std::condition_variable work_;  // a job was queued, or stopping
    std::deque<Job> queue_;
    std::deque<Returned> returned_;
    std::list<Worker> workers_;
    size_t idle_ = 0;  // workers waiting for a job
    bool stopping_ = false;
};
