// What the server does with one accepted local connection: read the whole
// request (header block and body, within the request limit), refuse foreign
// Host headers, malformed requests and requests without the session cookie,
// serve static files, and hand page requests to the request handler under the
// request lock. The connection is closed by the caller.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "pelam_connectionchannel.h"
#include "pelam_log.h"
#include "pelam_requesthandler.h"
#include "pelam_requestline.h"
#include "pelam_sessionkey.h"
#include "pelam_staticfiles.h"
#include "r_a_cgiparameters.h"
#include "r_tcpconnection.h"

class Pelam_ServerConnection {
public:
    static constexpr size_t kRequestLimit = 30000;
    static constexpr int kReceiveTimeoutMs = 30000;

    // The program's objects that serve page requests. The request lock
    // guards the parameters, the sink, the channel and the handler's data;
    // the sink writes to the channel.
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

    // port: the port the server listens on (for the Host check).
    Pelam_ServerConnection(const Services& services, int port);

    // Serves one request on the connection; never throws, never closes it.
    void serve(R_TcpConnection& connection) const;

    // Time a read waits for the next bytes (30 s by default).
    void setReceiveTimeout(int ms) { receiveTimeoutMs_ = ms; }

    enum class Read { Complete, TooLarge, Nothing };
    // Reads until the empty line after the header and then the number of
    // body bytes that Content-Length gives. A peer that closes or falls silent
    // earlier leaves what came so far (Nothing when nothing came). A request
    // longer than the limit gives TooLarge.
    static Read readRequest(R_TcpConnection& connection, std::string& request, int timeoutMs);
    // The length of the whole request once its header block is complete
    // (header block plus Content-Length); 0 while the empty line is missing.
    static size_t expectedLength(std::string_view received);
    // The value of a header field (name without case), blanks trimmed; empty
    // when absent. Only the header block is searched.
    static std::string headerValue(std::string_view request, std::string_view name);
    // True when the Host header names 127.0.0.1 or localhost with the port
    // (the port may be left out only for port 80).
    static bool isAllowedHost(std::string_view request, int port);
    // False for a request that a browser marks as sent by another site
    // ("Sec-Fetch-Site" cross-site or same-site, or an "Origin" other than this
    // server): a page elsewhere must not drive the database through the
    // user's browser. Requests without these headers are allowed.
    static bool isOwnSiteRequest(std::string_view request, int port);

    Pelam_Log& log() const { return services_.log; }

private:
    // Refuses a malformed request, another method and a request without the
    // session cookie, and admits the first address; true when the request
    // is to be served.
    bool admitted(std::string_view request, const Pelam_RequestLine& line, R_TcpConnection& connection) const;
    void handlePage(const std::string& path, R_TcpConnection& connection) const;

    Services services_;
    int port_;
    int receiveTimeoutMs_ = kReceiveTimeoutMs;
};
