// Plain-socket HTTP client and a recording byte channel for the server tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "r_a_bytechannel.h"

// A blocking client connection to 127.0.0.1 (or another loopback address);
// optionally from another loopback address. Reads give up after readSeconds
// (10 s unless given) so a hung server fails a test instead of hanging it.
class TestClient {
public:
    explicit TestClient(int port, const char* from = nullptr, int readSeconds = 10, const char* to = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval tv{readSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        if (from) {
            ::inet_pton(AF_INET, from, &addr.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        }
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (to) ::inet_pton(AF_INET, to, &addr.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~TestClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }
    bool send(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Everything until the server closes (or an error or the read timeout).
    std::string readAll() {
        std::string reply;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<size_t>(n));
        }
        return reply;
    }
    // One reply: the header block and as many bytes as its Content-Length
    // says (none without one); empty when the connection ends first.
    std::string readReply() {
        for (;;) {
            size_t end = pending_.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                size_t at = pending_.find("Content-Length: ");
                if (at != std::string::npos && at < end) length = std::stoul(pending_.substr(at + 16));
                if (pending_.size() >= end + 4 + length) {
                    std::string reply = pending_.substr(0, end + 4 + length);
                    pending_.erase(0, reply.size());
                    return reply;
                }
            }
            char buffer[4096];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return {};
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }
    // True when the server has closed the connection without sending
    // anything (more); false when data comes or the read times out.
    bool closedByPeer() {
        char byte;
        return ::recv(fd_, &byte, 1, 0) == 0;
    }
    // Ends the request side; the server sees the end of the data.
    void shutdownSending() { ::shutdown(fd_, SHUT_WR); }
    void close() {
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string pending_;  // received after the last reply read by readReply
};

// Slow clients: each sends the start of a request and then one byte of a
// header every 20 ms, never finishing it, until the group is destroyed.
class TricklingClients {
public:
    TricklingClients(int port, int count) {
        for (int i = 0; i < count; ++i) {
            clients_.push_back(std::make_unique<TestClient>(port));
            clients_.back()->send("GET /htm?_page=slow HTTP/1.1\r\nX-Slow: ");
        }
        thread_ = std::thread([this] {
            while (!done_) {
                for (auto& c : clients_) c->send("a");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~TricklingClients() {
        done_ = true;
        thread_.join();
    }
    bool allConnected() const {
        for (const auto& c : clients_)
            if (!c->connected()) return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<TestClient>> clients_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The session key of the servers that the tests wire up themselves; the
// program's own key is read from the address it prints first.
inline const std::string kTestSessionKey = "00112233445566778899AABBCCDDEEFF";

// The header lines of every test request: the Host that the server expects,
// the session cookie (none for an empty key), and that the connection ends
// with the reply, so that reading until the server closes reads one reply.
inline std::string testHeaders(int port, const std::string& key = kTestSessionKey,
                               const std::string& host = "127.0.0.1") {
    std::string headers = "Host: " + host + ":" + std::to_string(port) + "\r\nConnection: close\r\n";
    if (!key.empty()) headers += "Cookie: pelam_session=" + key + "\r\n";
    return headers;
}

// A GET with the test headers.
inline std::string getRequest(const std::string& path, int port, const std::string& key = kTestSessionKey,
                              const std::string& host = "127.0.0.1") {
    return "GET " + path + " HTTP/1.1\r\n" + testHeaders(port, key, host) + "\r\n";
}

// A form POST with the test headers.
inline std::string postRequest(const std::string& path, const std::string& body, int port,
                               const std::string& key = kTestSessionKey, const std::string& host = "127.0.0.1") {
    return "POST " + path + " HTTP/1.1\r\n" + testHeaders(port, key, host) +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// A channel that records what is sent.
class RecordingChannel : public R_A_ByteChannel {
public:
    bool sendAll(const char* data, size_t length) override {
        bytes.append(data, length);
        return true;
    }
    int lastError() const override { return 0; }
    std::string bytes;
};
