// What the server does with one request of a local connection once the
// accept loop has read it (whole, too large, or cut off by its deadline):
// refuse foreign Host headers, malformed requests and requests without the
// session cookie, serve static files, and hand page requests to the request
// handler under the request lock; a page is sent after the lock is let go. Every reply carries its length; the caller
// closes the connection, or keeps it for the next request when serve() says
// it may.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "pelam_connectionchannel.h"
#include "pelam_log.h"
#include "pelam_logthrottle.h"
#include "pelam_requesthandler.h"
#include "pelam_requestline.h"
#include "pelam_sessionkey.h"
#include "pelam_staticfiles.h"
#include "r_a_cgiparameters.h"
#include "r_tcpconnection.h"

class Pelam_ServerConnection {
public:
    // The longest request read. The program's forms give each text field a
    // maximum length; every field at its longest, each character sent as a
    // percent-encoded character reference (14 bytes), with a Referer as long
    // again and the other header fields, stays well below this. A longer
    // request gets a page that says nothing of it was kept.
    static constexpr size_t kRequestLimit = 131072;

    // The program's objects that serve page requests. The request lock
    // guards the parameters, the sink, the channel and the handler's data;
    // the sink writes to the channel, which gathers the reply.
    struct Services {
        std::mutex& requestLock;
        R_A_CGIParameters& parameters;
        R_A_Output& sink;
        Pelam_ConnectionChannel& channel;
        Pelam_RequestHandler& handler;
        const Pelam_StaticFiles& files;
        Pelam_Log& log;
        // Every route, present and future, is behind this key.
        const Pelam_SessionKey& session;
    };

    // port and host: where the server listens (for the Host and Origin checks).
    Pelam_ServerConnection(const Services& services, int port, std::string host = "127.0.0.1");

    // How much of a request has come.
    enum class Read {
        Partial,   // the header block or the body is not complete yet
        Complete,  // the header block and Content-Length bytes of body
        TooLarge,  // more than kRequestLimit bytes, or would be
        Nothing,   // the peer closed or the time passed before any byte came
        TimedOut,  // the time passed with the request incomplete
    };
    // Partial, Complete or TooLarge for the bytes received so far.
    static Read assess(std::string_view received);

    // Answers one request read as `read` says (a Partial one is served from
    // what came, as when the peer closed early); never throws, never closes
    // the connection. True when the connection may wait for another request:
    // a page or a static file was sent for a complete request that keeps
    // its connection (keepsConnection). Refusals and errors end it.
    bool serve(const std::string& request, Read read, R_TcpConnection& connection) const;
    // True for an HTTP/1.1 request without "close" in its Connection header;
    // an HTTP/1.0 or older request ends its connection.
    static bool keepsConnection(std::string_view request);

    // The length of the whole request once its header block is complete
    // (header block plus Content-Length); 0 while the empty line is missing.
    static size_t expectedLength(std::string_view received);
    // The value of a header field (name without case), blanks trimmed; empty
    // when absent. Only the header block is searched.
    static std::string headerValue(std::string_view request, std::string_view name);
    // True when the Host header names host with the port (the port may be
    // left out only for port 80); for 127.0.0.1, localhost too.
    static bool isAllowedHost(std::string_view request, int port, std::string_view host = "127.0.0.1");
    // False for a request that a browser marks as sent by another site
    // ("Sec-Fetch-Site" cross-site or same-site, or an "Origin" other than this
    // server): a page elsewhere must not drive the database through the
    // user's browser. Requests without these headers are allowed.
    static bool isOwnSiteRequest(std::string_view request, int port, std::string_view host = "127.0.0.1");

    Pelam_Log& log() const { return services_.log; }
    // Notes a connection that could not be accepted ("Can not accept local
    // connection.", at most one line a minute with the count).
    void noteAcceptFailure() const { acceptFailed_->count(); }
    // The interval of the counted log lines other than a minute (tests).
    void setRefusalLogInterval(std::chrono::milliseconds interval);

private:
    // Refuses a malformed request, another method and a request without the
    // session cookie, and admits the first address; true when the request
    // is to be served.
    bool admitted(std::string_view request, const Pelam_RequestLine& line, R_TcpConnection& connection) const;
    // True when the handler wrote the page (not the "not found" reply).
    bool handlePage(const std::string& path, R_TcpConnection& connection) const;
    bool answer(const std::string& request, Read read, R_TcpConnection& connection) const;

    Services services_;
    int port_;
    std::string host_;
    // Lines that other users can cause at will: counted, one a minute.
    std::unique_ptr<Pelam_LogThrottle> noCookie_, otherSite_, noData_, acceptFailed_;
};
