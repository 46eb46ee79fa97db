// The local server under a crowd: 100 connections that send nothing and 64
// that send a byte every 20 ms, while an ordinary page request is timed from
// connection to the end of its reply. Target: each well below one second
// (a starved server makes it wait for the crowd's deadlines instead).
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "pelam_output.h"
#include "pelam_serverconnection.h"
#include "pelam_serverloop.h"
#include "pelam_serversocket.h"
#include "test_client.h"

namespace {

// A page of 2,000 bytes for any request.
class SmallPage : public Pelam_RequestHandler {
public:
    void handleRequest(R_A_Parameters&, R_A_Output& sink) override {
        sink.begin();
        for (int i = 0; i < 2000; ++i) sink.putChar('x');
        sink.end();
    }
};

void BM_OrdinaryRequestAmongIdleAndSlowConnections(benchmark::State& state) {
    std::mutex requestLock;
    R_A_CGIParameters parameters;
    Pelam_Log log;
    Pelam_ConnectionChannel channel;
    Pelam_Output sink(channel, log);
    SmallPage handler;
    Pelam_StaticFiles files;
    Pelam_SessionKey session(kTestSessionKey);
    Pelam_ServerSocket socket(0);
    if (!socket.isOk()) {
        state.SkipWithError("no listening socket");
        return;
    }
    int port = socket.getPort();
    Pelam_ServerConnection connection({requestLock, parameters, sink, channel, handler, files, log, session}, port);
    Pelam_ServerLoop loop(socket, connection);
    std::thread server([&] { loop.run(); });

    std::vector<std::unique_ptr<TestClient>> idle;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<TestClient>(port));
    auto slow = std::make_unique<TricklingClients>(port, 64);
    const std::string request = getRequest("/htm?_page=ordinary", port);
    for (auto _ : state) {
        TestClient client(port);
        client.send(request);
        std::string reply = client.readAll();
        if (reply.size() < 2000) state.SkipWithError("no reply");
        benchmark::DoNotOptimize(reply);
    }
    slow.reset();
    loop.stop();
    server.join();
}
BENCHMARK(BM_OrdinaryRequestAmongIdleAndSlowConnections)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
