// Accept loop: one poll over the listener and every connection being read,
// serving threads only for requests that have been read. An idle or slow
// client costs a place in the reading list until its deadline, never a
// serving thread, and reading one client never waits on another; so does a
// kept connection between its requests.
#include "pelam_serverloop.h"

#include <algorithm>

#include "pelam_guard.h"

namespace {
// The most one read takes in.
constexpr size_t kReadPiece = 16384;

// Bytes after a complete request belong to the next one on its connection.
template <class Job>
void splitOffNext(Job& job) {
    if (job.read != Pelam_ServerConnection::Read::Complete) return;
    size_t length = Pelam_ServerConnection::expectedLength(job.request);
    if (length >= job.request.size()) return;
    job.next = job.request.substr(length);
    job.request.resize(length);
}
}  // namespace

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
        takeReturned();
        expire(Clock::now());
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
            connection_.noteAcceptFailure();
            if (!failed) continue;  // a foreign peer, closed
            // Out of descriptors or similar: leave the rest to the next round
            // rather than spin here.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        Clock::time_point now = Clock::now();
        Reading reading{std::move(client), std::string(), now + deadline_, false, now, now};
        // A client usually sends its request right after connecting: one
        // whose request is here already is served without taking a place.
        if (readFrom(reading)) continue;
        if (!makeRoom(now)) continue;  // closed without a reply
        reading_.push_back(std::move(reading));
    }
}

bool Pelam_ServerLoop::makeRoom(Clock::time_point now) {
    if (reading_.size() < maxReading_) return true;
    // A connection not answered yet goes before a kept one (the browser that
    // holds the session); among them the one silent longest. The list is
    // oldest first, so the first match wins a tie.
    auto victim = reading_.end();
    for (auto it = reading_.begin(); it != reading_.end(); ++it) {
        if (now - it->since < grace_) continue;
        if (victim == reading_.end() || it->kept < victim->kept ||
            (it->kept == victim->kept && it->heard < victim->heard))
            victim = it;
    }
    if (victim == reading_.end()) return false;
    reading_.erase(victim);  // closed without a reply
    return true;
}

bool Pelam_ServerLoop::readFrom(Reading& reading) {
    size_t had = reading.request.size();
    if (had >= Pelam_ServerConnection::kRequestLimit) return handOver(reading, false);
    // Room for what may come now, not for the longest request: a connection
    // holds memory for what it has sent.
    reading.request.resize(std::min(had + kReadPiece, Pelam_ServerConnection::kRequestLimit));
    int n = reading.connection->receiveAvailable(reading.request.data() + had,
                                                 static_cast<int>(reading.request.size() - had));
    reading.request.resize(had + static_cast<size_t>(std::max(n, 0)));
    if (n == R_TcpConnection::kNothingYet) return false;
    if (n > 0) reading.heard = Clock::now();
    return handOver(reading, n <= 0);
}

bool Pelam_ServerLoop::handOver(Reading& reading, bool ended) {
    using Read = Pelam_ServerConnection::Read;
    if (ended) {  // the peer closed or failed: serve what came, as it is
        if (reading.request.empty() && reading.kept) return true;  // closed between requests
        finish(reading, reading.request.empty() ? Read::Nothing : Read::Partial);
        return true;
    }
    Read read = Pelam_ServerConnection::assess(reading.request);
    if (read == Read::Partial) return false;
    finish(reading, read);
    return true;
}

void Pelam_ServerLoop::takeReturned() {
    std::deque<Returned> back;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        back.swap(returned_);
    }
    for (Returned& r : back) {
        Clock::time_point now = Clock::now();
        Reading reading{std::move(r.connection), std::move(r.next), now + deadline_, true, now, now};
        // Bytes of the next request may have come with the last one.
        if (!reading.request.empty() && handOver(reading, false)) continue;
        if (!makeRoom(now)) continue;  // closed; the browser opens another
        reading_.push_back(std::move(reading));
    }
}

void Pelam_ServerLoop::expire(Clock::time_point now) {
    using Read = Pelam_ServerConnection::Read;
    for (auto it = reading_.begin(); it != reading_.end();) {
        auto next = std::next(it);
        if (it->deadline <= now) {
            if (!(it->kept && it->request.empty()))  // an idle kept one just closes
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
    Job job{std::move(reading.connection), std::move(reading.request), read, std::string()};
    splitOffNext(job);
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(std::move(job));
    // Each waiting thread takes one job; a new thread only for the rest,
    // and never more than kMaxServing: then the job waits its turn.
    if (queue_.size() <= idle_) {
        work_.notify_one();
        return;
    }
    if (workers_.size() >= kMaxServing) return;
    Worker& w = workers_.emplace_back();
    Worker* worker = &w;
    // Without a new thread the job waits for one that is running.
    if (!pelam_guard::run(&connection_.log(), "starting a serving thread",
                          [&] { w.thread = std::thread([this, worker] { work(worker); }); }))
        workers_.pop_back();
}

void Pelam_ServerLoop::work(Worker* worker) {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++idle_;
            work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            worker->serving = job.connection.get();
        }
        // A request that fails with an exception ends its connection, not the thread.
        bool keep = false;
        pelam_guard::run(&connection_.log(), "serving a request", [&] { keep = serveKept(job); });
        std::lock_guard<std::mutex> guard(mutex_);
        worker->serving = nullptr;
        if (keep && !stopping_ && pelam_guard::run(&connection_.log(), "serving a request", [&] {
                returned_.push_back({std::move(job.connection), std::move(job.next)});
            })) {
            socket_.listener().notify();
        } else if (job.connection) {
            job.connection->close();
        }
    }
}

bool Pelam_ServerLoop::serveKept(Job& job) {
    using Read = Pelam_ServerConnection::Read;
    for (;;) {
        if (!connection_.serve(job.request, job.read, *job.connection)) return false;
        std::string& next = job.next;
        Read read = Pelam_ServerConnection::assess(next);
        auto until = Clock::now() + std::chrono::milliseconds(kLingerMs);
        while (read == Read::Partial) {
            int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count());
            if (left <= 0 || next.size() >= Pelam_ServerConnection::kRequestLimit) break;
            size_t had = next.size();
            next.resize(std::min(had + kReadPiece, Pelam_ServerConnection::kRequestLimit));
            int n = job.connection->receive(next.data() + had, static_cast<int>(next.size() - had), left);
            next.resize(had + static_cast<size_t>(std::max(n, 0)));
            if (n == 0) return !next.empty();  // closed: the loop serves what came, or nothing
            if (n < 0) break;                    // no more within the time (or an error the loop meets)
            read = Pelam_ServerConnection::assess(next);
        }
        if (read == Read::Partial) return true;  // the loop reads the rest, or waits
        job.request = std::move(next);
        job.next.clear();
        job.read = read;
        splitOffNext(job);
        std::lock_guard<std::mutex> guard(mutex_);
        if (stopping_) return false;
    }
}

void Pelam_ServerLoop::shutDownAll() {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
    queue_.clear();  // closes them
    returned_.clear();
    for (Worker& w : workers_)
        if (w.serving) w.serving->shutdownBoth();
    work_.notify_all();
}
