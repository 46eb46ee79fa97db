// Accept loop with one thread per connection. A thread per connection keeps
// one idle or slow client from holding up the others (they spend their time
// waiting for bytes, not computing); the cap bounds what a flood can take.
#include "pelam_serverloop.h"

#include <chrono>

Pelam_ServerLoop::Pelam_ServerLoop(Pelam_ServerSocket& socket, const Pelam_ServerConnection& connection)
    : socket_(socket), connection_(connection) {}

Pelam_ServerLoop::~Pelam_ServerLoop() {
    shutDownAll();
    for (Worker& w : workers_)
        if (w.thread.joinable()) w.thread.join();
}

bool Pelam_ServerLoop::run() {
    if (!socket_.isOk()) return false;
    bool stopped = true;
    for (;;) {
        if (!waitForFreeSlot()) break;
        R_TcpListener::Wait wait = socket_.listener().waitForConnection();
        if (wait != R_TcpListener::Wait::Connection) {
            stopped = wait == R_TcpListener::Wait::Stopped;
            break;
        }
        bool acceptFailed = false;
        std::unique_ptr<R_TcpConnection> client = socket_.acceptLocal(&acceptFailed);
        reapFinished();
        if (!client) {
            connection_.log().print(3, "Can not accept local connection.");
            // Out of descriptors or similar: do not spin on a queue that stays readable.
            if (acceptFailed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        start(std::move(client));
    }
    shutDownAll();
    std::list<Worker> all;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        all.swap(workers_);
    }
    for (Worker& w : all) w.thread.join();
    return stopped;
}

void Pelam_ServerLoop::start(std::unique_ptr<R_TcpConnection> connection) {
    std::lock_guard<std::mutex> guard(mutex_);
    Worker& w = workers_.emplace_back();
    w.connection = std::move(connection);
    ++active_;
    Worker* worker = &w;
    w.thread = std::thread([this, worker] {
        connection_.serve(*worker->connection);
        std::lock_guard<std::mutex> done(mutex_);
        worker->connection->close();
        worker->done = true;
        --active_;
        finished_.notify_all();
    });
}

void Pelam_ServerLoop::reapFinished() {
    std::list<Worker> finished;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            auto next = std::next(it);
            if (it->done) finished.splice(finished.end(), workers_, it);
            it = next;
        }
    }
    for (Worker& w : finished) w.thread.join();
}

bool Pelam_ServerLoop::waitForFreeSlot() {
    std::unique_lock<std::mutex> guard(mutex_);
    while (active_ >= kMaxConnections) {
        finished_.wait_for(guard, std::chrono::milliseconds(100));
        if (socket_.listener().isStopped()) return false;
    }
    return true;
}

void Pelam_ServerLoop::shutDownAll() {
    std::lock_guard<std::mutex> guard(mutex_);
    for (Worker& w : workers_)
        if (!w.done) w.connection->shutdownBoth();
}
