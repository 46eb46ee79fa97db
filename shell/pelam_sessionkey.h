// The session key of one run of the local HTTP server. Other users of the
// same machine can reach 127.0.0.1 too, so the server answers only the
// browser that opened the program's first address: that address carries the
// key, the server trades it for a cookie (HttpOnly, SameSite=Strict) and
// every later request must bring the cookie. The key is made from the
// system's random source at each start and is never written to the log.
#pragma once

#include <string>
#include <string_view>

class Pelam_SessionKey {
public:
    // The query parameter of the first address and the cookie's name.
    static constexpr std::string_view kParameter = "_session";
    static constexpr std::string_view kCookie = "pelam_session";
    // Random bytes in a key (128 bits).
    static constexpr size_t kBytes = 16;

    // A new key: kBytes from the system's random source as hexadecimal
    // digits; empty when the source failed.
    static std::string generate();

    // key: the text that the address and the cookie carry; not empty.
    explicit Pelam_SessionKey(std::string key);
    const std::string& text() const { return key_; }

    enum class Verdict {
        Allowed,  // the request carries the cookie
        Admit,    // a GET whose address carries the key: set the cookie
        Refused,  // neither
    };
    // The verdict for a request. target: the address of a GET, empty for
    // other methods (a key in their address counts for nothing). For Admit,
    // location receives the target without the key.
    Verdict check(std::string_view request, std::string_view target, std::string& location) const;

    // The reply that admits: a redirect to location setting the cookie.
    std::string admitReply(std::string_view location) const;
    // The reply that refuses: 403 with a short page saying how to open the
    // program.
    static std::string refusedReply();

    // The address with the key added to its query.
    std::string addTo(std::string_view address) const;

    // Takes the key parameter out of an address: true when there was one,
    // value then holds its (first) value and stripped the address without
    // any of them (and without "?" when no other parameter is left).
    static bool takeParameter(std::string_view address, std::string& stripped, std::string& value);
    // True when a Cookie header of the request holds the cookie with value.
    static bool hasCookie(std::string_view request, std::string_view value);

private:
    std::string key_;
};
