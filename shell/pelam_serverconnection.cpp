// One request of the local HTTP server. The accept loop reads requests
// without any thread or lock, so a slow or idle client delays no one else;
// only the page handler runs under the request lock.
#include "pelam_serverconnection.h"

#include <algorithm>

#include "pelam_httpreply.h"
#include "pelam_strings.h"
#include "pelam_requestline.h"
#include "r_textutil.h"

namespace {

// The page that answers a GET or POST whose path is empty.
const char kErrorPage[] =
    "<html><body><h1>Chyba programu</h1><p>Do\x9Alo k neo\xE8"
    "ek\xE1van\xE9 chyb\xEC"
    " programu Velbrana 2005.</p></body></html>";

// Position after the empty line that ends the header block; 0 if none yet.
size_t headerEnd(std::string_view text) {
    size_t end = Pelam_RequestLine::afterEmptyLine(text, 0);
    return end == std::string_view::npos ? 0 : end;
}

// A header field's name or value without the blanks around it and the line's
// carriage return.
std::string_view trimmed(std::string_view s) {
    return r_text::trimmed(s, [](char c) { return r_text::isBlankOrTab(c) || c == '\r'; });
}

bool send(R_TcpConnection& connection, const std::string& reply) {
    return connection.sendAll(reply.data(), reply.size());
}

}  // namespace

Pelam_ServerConnection::Pelam_ServerConnection(const Services& services, int port, std::string host)
    : services_(services), port_(port), host_(std::move(host)) {
    setRefusalLogInterval(Pelam_LogThrottle::kInterval);
}

void Pelam_ServerConnection::setRefusalLogInterval(std::chrono::milliseconds interval) {
    auto line = [&](const char* text) {
        return std::make_unique<Pelam_LogThrottle>(services_.log, Pelam_Log::kWarning, text, interval);
    };
    noCookie_ = line("Request without the session cookie refused.");
    otherSite_ = line("Request from another site refused.");
    noData_ = line("Zero data from ServerAnswer...");
    acceptFailed_ = line("Can not accept local connection.");
}

std::string Pelam_ServerConnection::headerValue(std::string_view request, std::string_view name) {
    size_t end = headerEnd(request);
    std::string_view header = request.substr(0, end ? end : request.size());
    size_t line = header.find('\n');  // skip the request line
    while (line != std::string_view::npos && line + 1 < header.size()) {
        size_t start = line + 1;
        line = header.find('\n', start);
        std::string_view field =
            header.substr(start, line == std::string_view::npos ? header.npos : line - start);
        size_t colon = field.find(':');
        if (colon == std::string_view::npos) continue;
        if (r_text::equalsNoCase(trimmed(field.substr(0, colon)), name))
            return std::string(trimmed(field.substr(colon + 1)));
    }
    return {};
}

size_t Pelam_ServerConnection::expectedLength(std::string_view received) {
    size_t end = headerEnd(received);
    if (end == 0) return 0;
    std::string length = headerValue(received.substr(0, end), "Content-Length");
    size_t body = 0;
    for (char c : length) {
        if (!r_text::isDigit(c)) break;
        body = body * 10 + static_cast<size_t>(c - '0');
        if (body > kRequestLimit) break;  // already too large; stop before any overflow
    }
    return end + body;
}

namespace {
// True when value is one of the server's names (scheme + host), with the port
// or, for port 80, without it. localhost names only 127.0.0.1.
bool namesServer(std::string_view value, std::string_view scheme, int port, std::string_view host) {
    std::string suffix = ":" + std::to_string(port);
    for (std::string_view name : {host, std::string_view("localhost")}) {
        if (name == "localhost" && host != "127.0.0.1") break;
        std::string full = std::string(scheme) + std::string(name);
        if (r_text::equalsNoCase(value, full + suffix)) return true;
        if (port == 80 && r_text::equalsNoCase(value, full)) return true;
    }
    return false;
}
}  // namespace

bool Pelam_ServerConnection::isAllowedHost(std::string_view request, int port, std::string_view host) {
    return namesServer(headerValue(request, "Host"), "", port, host);
}

bool Pelam_ServerConnection::isOwnSiteRequest(std::string_view request, int port, std::string_view host) {
    std::string site = headerValue(request, "Sec-Fetch-Site");
    if (r_text::equalsNoCase(site, "cross-site") || r_text::equalsNoCase(site, "same-site")) return false;
    std::string origin = headerValue(request, "Origin");
    return origin.empty() || namesServer(origin, "http://", port, host);
}

bool Pelam_ServerConnection::keepsConnection(std::string_view request) {
    std::string_view line = request.substr(0, request.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    constexpr std::string_view kVersion = " HTTP/1.1";
    if (line.size() < kVersion.size() || line.substr(line.size() - kVersion.size()) != kVersion) return false;
    // A comma-separated list of options, any of them "close".
    std::string options = headerValue(request, "Connection");
    size_t start = 0;
    while (start <= options.size()) {
        size_t comma = std::min(options.find(',', start), options.size());
        if (r_text::equalsNoCase(trimmed(std::string_view(options).substr(start, comma - start)), "close"))
            return false;
        start = comma + 1;
    }
    return true;
}

Pelam_ServerConnection::Read Pelam_ServerConnection::assess(std::string_view received) {
    size_t need = expectedLength(received);
    if (need > kRequestLimit || (need == 0 && received.size() >= kRequestLimit)) return Read::TooLarge;
    return need != 0 && received.size() >= need ? Read::Complete : Read::Partial;
}

bool Pelam_ServerConnection::serve(const std::string& request, Read read, R_TcpConnection& connection) const {
    return answer(request, read, connection) && read == Read::Complete && keepsConnection(request);
}

bool Pelam_ServerConnection::answer(const std::string& request, Read read, R_TcpConnection& connection) const {
    if (read == Read::Nothing) {
        noData_->count();
        return false;
    }
    if (read == Read::TooLarge) {
        send(connection, pelam_http::reply("413 Payload Too Large", "text/html; charset=windows-1250",
                                           pelam_strings::kRequestTooLarge));
        return false;
    }
    if (read == Read::TimedOut) {
        send(connection, pelam_http::plainReply("408 Request Timeout", "Request timeout"));
        return false;
    }
    if (!isAllowedHost(request, port_, host_)) {
        send(connection, pelam_http::plainReply("403 Forbidden", "Forbidden"));
        return false;
    }
    Pelam_RequestLine line(request);
    if (!admitted(request, line, connection)) return false;
    const std::string& path = line.getPath();
    if (path.empty()) {
        // This reply has no length: it ends with the connection.
        send(connection,
             pelam_http::head("200 OK", {{"Content-type", "text/html"}, {"Pragma", "nocache"}}) + kErrorPage);
        return false;
    }
    if (Pelam_StaticFiles::isStaticPath(path)) return services_.files.serve(path, connection);
    if (!isOwnSiteRequest(request, port_, host_)) {
        otherSite_->count();
        send(connection, pelam_http::plainReply("403 Forbidden", "Forbidden"));
        return false;
    }
    return handlePage(path, connection);
}

bool Pelam_ServerConnection::admitted(std::string_view request, const Pelam_RequestLine& line,
                                      R_TcpConnection& connection) const {
    using Method = Pelam_RequestLine::Method;
    if (line.getMethod() == Method::Malformed) {
        send(connection, pelam_http::plainReply("400 Bad Request", "Bad request"));
        return false;
    }
    if (line.getMethod() == Method::Other) {
        send(connection, pelam_http::reply("405 Method Not Allowed", "text/plain", "Method not allowed\r\n",
                                           {{"Allow", "GET, POST"}}));
        return false;
    }
    std::string location;
    std::string_view target = line.getMethod() == Method::Get ? std::string_view(line.getPath()) : "";
    switch (services_.session.check(request, target, location)) {
        case Pelam_SessionKey::Verdict::Allowed: return true;
        case Pelam_SessionKey::Verdict::Admit: send(connection, services_.session.admitReply(location)); break;
        case Pelam_SessionKey::Verdict::Refused:
            noCookie_->count();
            send(connection, Pelam_SessionKey::refusedReply());
            break;
    }
    return false;
}

bool Pelam_ServerConnection::handlePage(const std::string& path, R_TcpConnection& connection) const {
    // The page is made under the request lock and sent after it: a client
    // that reads slowly delays its own page only.
    std::string reply;
    {
        std::lock_guard<std::mutex> guard(services_.requestLock);
        services_.parameters.parse(path, "");
        services_.channel.open();
        services_.handler.handleRequest(services_.parameters, services_.sink);
        reply = services_.channel.take();
    }
    // The advisor writes nothing for a page that does not exist: the browser
    // gets a short page that leads back to the start.
    if (reply.empty()) {
        send(connection, pelam_http::reply("404 Not Found", "text/html; charset=windows-1250",
                                           pelam_strings::kPageNotFound));
        return false;
    }
    if (send(connection, reply)) return true;
    services_.log.print(Pelam_Log::kError, "Network::Flush error (%d)", connection.lastError());
    return false;
}
