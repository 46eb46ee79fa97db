// Accept loop: one poll over the listener and every connection being read,
// serving threads only for requests that have been read. An idle or slow
// client costs a place in the reading list until its deadline, never a
// serving thread, and reading one client never waits on another.
#include "pelam_serverloop.h"

#include <algorithm>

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
    std::vector<const R_TcpConnection*> connections;
    std::vector<char> readable;
    for (;;) {
        connections.clear();
        for (const Reading& r : reading_) connections.push_back(r.connection.get());
        bool pending = false;
        R_TcpListener::Wait wait =
            socket_.listener().waitForEvents(connections, waitTime(Clock::now()), readable, pending);
        if (wait != R_TcpListener::Wait::Connection) {
            stopped = wait == R_TcpListener::Wait::Stopped;
            break;
        }
        size_t i = 0;
        for (auto it = reading_.begin(); i < readable.size(); ++i) {
            auto next = std::next(it);
            if (readable[i] && readFrom(*it)) reading_.erase(it);
            it = next;
        }
        expire(Clock::now());
        reapFinished();
        if (pending) acceptAll();
    }
    reading_.clear();  // closes them
    shutDownAll();
    std::list<Worker> all;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        all.swap(workers_);
    }
    for (Worker& w : all) w.thread.join();
    return stopped;
}

void Pelam_ServerLoop::acceptAll() {
    for (;;) {
        bool failed = false;
        std::unique_ptr<R_TcpConnection> client = socket_.acceptLocal(&failed);
        if (!client) {
            if (failed && socket_.nothingToAccept()) return;
            connection_.log().print(3, "Can not accept local connection.");
            if (!failed) continue;  // a foreign peer, closed
            // Out of descriptors or similar: leave the rest to the next round
            // rather than spin here.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        makeRoom();
        reading_.push_back({std::move(client), std::string(), Clock::now() + deadline_});
    }
}

void Pelam_ServerLoop::makeRoom() {
    if (reading_.size() < maxReading_) return;
    auto silent = std::find_if(reading_.begin(), reading_.end(),
                               [](const Reading& r) { return r.request.empty(); });
    reading_.erase(silent != reading_.end() ? silent : reading_.begin());  // closed without a reply
}

bool Pelam_ServerLoop::readFrom(Reading& reading) {
    using Read = Pelam_ServerConnection::Read;
    size_t had = reading.request.size();
    reading.request.resize(Pelam_ServerConnection::kRequestLimit);
    int n = reading.connection->receiveAvailable(reading.request.data() + had,
                                                 static_cast<int>(reading.request.size() - had));
    reading.request.resize(had + static_cast<size_t>(std::max(n, 0)));
    if (n == R_TcpConnection::kNothingYet) return false;
    if (n <= 0) {  // the peer closed or failed: serve what came, as it is
        finish(reading, reading.request.empty() ? Read::Nothing : Read::Partial);
        return true;
    }
    Read read = Pelam_ServerConnection::assess(reading.request);
    if (read == Read::Partial) return false;
    finish(reading, read);
    return true;
}

void Pelam_ServerLoop::expire(Clock::time_point now) {
    using Read = Pelam_ServerConnection::Read;
    for (auto it = reading_.begin(); it != reading_.end();) {
        auto next = std::next(it);
        if (it->deadline <= now) {
            finish(*it, it->request.empty() ? Read::Nothing : Read::TimedOut);
            reading_.erase(it);
        }
        it = next;
    }
}

int Pelam_ServerLoop::waitTime(Clock::time_point now) const {
    if (reading_.empty()) return -1;
    Clock::time_point first = reading_.front().deadline;  // all have the same allowance
    if (first <= now) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(first - now).count();
    return static_cast<int>(std::min<decltype(ms)>(ms, 1 << 30));
}

void Pelam_ServerLoop::finish(Reading& reading, Pelam_ServerConnection::Read read) {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back({std::move(reading.connection), std::move(reading.request), read});
    if (active_ >= kMaxServing) return;  // a serving thread takes it when done
    ++active_;
    Worker& w = workers_.emplace_back();
    Worker* worker = &w;
    w.thread = std::thread([this, worker] { work(worker); });
}

void Pelam_ServerLoop::work(Worker* worker) {
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (queue_.empty() || stopping_) {
                worker->done = true;
                --active_;
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            worker->serving = job.connection.get();
        }
        connection_.serve(job.request, job.read, *job.connection);
        std::lock_guard<std::mutex> guard(mutex_);
        job.connection->close();
        worker->serving = nullptr;
    }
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

void Pelam_ServerLoop::shutDownAll() {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    queue_.clear();  // closes them
    for (Worker& w : workers_)
        if (w.serving) w.serving->shutdownBoth();
}
