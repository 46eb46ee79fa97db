// Test support: a small HTTP server on 127.0.0.1 (or another loopback address;
// a free port) that serves fixed bodies by path and answers 404 for any other
// path. It serves on a thread of its own, one connection at a time, and stops
// in its destructor (or by itself after a few minutes, so a stuck test never
// leaves it behind). Each request's path and header block are recorded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class R_TestHttpServer {
public:
    explicit R_TestHttpServer(const std::string& address = "127.0.0.1") : address_(address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~R_TestHttpServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    R_TestHttpServer(const R_TestHttpServer&) = delete;
    R_TestHttpServer& operator=(const R_TestHttpServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://" + address_ + ":" + std::to_string(port_); }
    // Serves body under path (such as "/update/u3.txt").
    void serve(const std::string& path, const std::string& body,
               const std::string& type = "application/octet-stream") {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[path] = {body, type};
    }
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // The header block of each request, request line first.
    std::vector<std::string> heads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return heads_;
    }

    // A port on which nobody listens (bound, then closed at once).
    static int closedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    void run() {
        auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            answer(client);
            ::close(client);
        }
    }
    void answer(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(path);
            heads_.push_back(request.substr(0, request.find("\r\n\r\n")));
            auto found = files_.find(path);
            if (found == files_.end()) {
                reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
            } else {
                reply = "HTTP/1.1 200 OK\r\nContent-Type: " + found->second.second + "\r\nContent-Length: " +
                        std::to_string(found->second.first.size()) + "\r\nConnection: close\r\n\r\n" +
                        found->second.first;
            }
        }
        size_t sent = 0;
        while (sent < reply.size()) {
            ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    std::string address_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<std::string, std::string>> files_;  // body, type
    std::vector<std::string> requests_;
    std::vector<std::string> heads_;
};
