// The listening socket of the local HTTP server with its status and the
// error text that start-up logs when the socket cannot be set up.
// Invariant: status is 0 exactly when the listener is open; the error text is
// built the first time it is asked for and kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "r_tcpconnection.h"
#include "r_tcplistener.h"

class Pelam_ServerSocket {
public:
    // Status codes: the step that failed.
    static constexpr int kOk = 0;
    static constexpr int kNoSockets = 1;  // the socket library could not start
    static constexpr int kNoSocket = 2;   // socket() failed
    static constexpr int kNoBind = 3;     // bind() failed (port in use, port out of range)
    static constexpr int kNoListen = 4;   // listen() failed
    static constexpr int kNoNotices = 5;  // the accept loop's wake-up could not be set up
    // Room for connections that wait to be accepted; the accept loop takes
    // them at once, so this only has to cover a burst.
    static constexpr int kBacklog = 512;

    // Opens the listening socket on the port (0: any free port) of a loopback
    // address, 127.0.0.1 unless given (host byte order). The object exists in
    // any case; isOk() tells whether it listens.
    explicit Pelam_ServerSocket(int port, uint32_t address = R_TcpListener::kLoopback);

    // A loopback address 127.x.y.z from the system's random source, never in
    // 127.0.0.0/16 where other local servers commonly listen (127.0.0.1,
    // 127.0.0.53, 127.0.1.1) and never ending in 0 or 255; 127.0.0.1 when
    // the source fails. A browser keeps a host's cookies apart from every
    // other host's, and 127.0.0.1 on another port is another host.
    static uint32_t randomLoopbackAddress();
    // The address in dotted form ("127.0.0.1").
    static std::string addressText(uint32_t address);

    bool isOk() const { return status_ == kOk; }
    int getStatus() const { return status_; }
    // True when binding failed because another socket holds the port.
    bool isPortInUse() const { return status_ == kNoBind && error_ == 10048; }
    // The port actually listened on (the one the system chose for port 0).
    int getPort() const { return listener_.port(); }
    // The address listened on, in dotted form.
    std::string getAddress() const { return addressText(listener_.address()); }

    // Accepts one pending connection. A connection from any address but
    // 127.0.0.1 or the address listened on is closed at once and gives nullptr, as does a failed accept;
    // acceptFailed (when given) tells the two apart.
    std::unique_ptr<R_TcpConnection> acceptLocal(bool* acceptFailed = nullptr);

    // True when the last acceptLocal() that gave nullptr found nothing more
    // to accept.
    bool nothingToAccept() const { return listener_.nothingToAccept(); }

    // The text that explains a failed status: status text, " (", socket
    // error text, ").". Built once and kept.
    const std::string& errorText();
    // The same text for a status and a WinSock error number.
    static std::string errorTextFor(int status, int winSockError);

    R_TcpListener& listener() { return listener_; }

private:
    int status_ = kOk;
    int error_ = 0;  // WinSock number of the failed step
    bool errorBuilt_ = false;
    std::string errorText_;
    R_TcpListener listener_;
};
