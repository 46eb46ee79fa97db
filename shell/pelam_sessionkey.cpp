// Session key of the local HTTP server (see pelam_sessionkey.h). Keys are
// compared in constant time, so the time of a refusal tells nothing about
// how much of a guess was right.
#include "pelam_sessionkey.h"

#include "pelam_httpreply.h"
#include "pelam_serverconnection.h"
#include "r_assert.h"
#include "r_systemrandom.h"
#include "r_textutil.h"
#include "r_urlutil.h"

namespace {

// The page of a refused request (Windows-1250): only the program's own
// window, or the address that it printed at its start, may open its pages.
const char kRefusedPage[] =
    "<html><head><title>Velbrana 2005</title></head><body><h1>P\xF8\xEDstup odep\xF8"
    "en</h1><p>Str\xE1nky programu Velbrana 2005 se zobrazuj\xED jen v jeho okn\xEC. "
    "Spus\x9Dte program Velbrana 2005; b\xEC\x9E\xED-li bez okna, otev\xF8"
    "ete adresu, kterou vypsal p\xF8i spu\x9At\xECn\xED.</p></body></html>";

// Returns early only when the lengths differ; otherwise it ORs the XOR of every byte pair into
// diff and tests it once, so the loop always runs the full length. For example, "ab" against "ax"
// leaves diff nonzero.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A cookie pair's part without the blanks around it.
std::string_view trimmed(std::string_view s) {
    // Only spaces are trimmed; a tab beside a pair stays part of it.
    return r_text::trimmed(s, [](char c) { return c == ' '; });
}

}  // namespace

std::string Pelam_SessionKey::generate() {
    unsigned char bytes[kBytes];
    // An empty result must not reach the constructor, which requires a non-empty key.
    if (!getSystemRandom(bytes, sizeof bytes)) return {};
    std::string key;
    // Each byte yields two digits, high nibble first, so a key has 2 * kBytes characters.
    for (unsigned char b : bytes) {
        key += HexDigit(b >> 4);
        key += HexDigit(b & 15);
    }
    return key;
}

Pelam_SessionKey::Pelam_SessionKey(std::string key) : key_(std::move(key)) {
    R_REQUIRE(!key_.empty(), "!key.empty()");
}

bool Pelam_SessionKey::takeParameter(std::string_view address, std::string& stripped, std::string& value) {
    size_t question = address.find('?');
    // When there is no '?', stripped is already the whole address.
    stripped.assign(address.substr(0, question));
    if (question == std::string_view::npos) return false;
    std::string query;
    bool found = false;
    std::string_view rest = address.substr(question + 1);
    // Splits the query at '&'. Key pairs are dropped, and other non-empty pairs are rejoined in
    // order, so "&&" vanishes.
    for (;;) {
        size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        size_t eq = pair.find('=');
        if (pair.substr(0, eq) == kParameter) {
            // Only the first key pair sets value, and a bare "_session" gives an empty value. For
            // example, "/a?x=1&_session=k&_session=j" yields value "k" and stripped "/a?x=1".
            if (!found) value.assign(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
            found = true;
        } else if (!pair.empty()) {
            if (!query.empty()) query += '&';
            query += pair;
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    if (!found) {
        // Without a key pair, the address is returned untouched, empty pairs included.
        stripped.assign(address);
        return false;
    }
    // "?" returns only if another parameter survived, so "/a?_session=k" becomes "/a".
    if (!query.empty()) stripped += "?" + query;
    return true;
}

bool Pelam_SessionKey::hasCookie(std::string_view request, std::string_view value) {
    std::string cookies = Pelam_ServerConnection::headerValue(request, "Cookie");
    std::string_view rest = cookies;
    bool found = false;
    // Every pair is examined, even after a match.
    for (;;) {
        size_t semicolon = rest.find(';');
        std::string_view pair = trimmed(rest.substr(0, semicolon));
        size_t eq = pair.find('=');
        if (eq != std::string_view::npos && trimmed(pair.substr(0, eq)) == kCookie &&
            sameText(trimmed(pair.substr(eq + 1)), value))
            found = true;
        if (semicolon == std::string_view::npos) return found;
        rest.remove_prefix(semicolon + 1);
    }
}

Pelam_SessionKey::Verdict Pelam_SessionKey::check(std::string_view request, std::string_view target,
                                                  std::string& location) const {
    std::string value;
    // A key in a GET address takes precedence over the cookie. A wrong key there is not refused by
    // itself; the cookie still decides.
    if (!target.empty() && takeParameter(target, location, value) && sameText(value, key_))
        return Verdict::Admit;
    return hasCookie(request, key_) ? Verdict::Allowed : Verdict::Refused;
}

std::string Pelam_SessionKey::admitReply(std::string_view location) const {
    // HttpOnly hides the key from page scripts, SameSite=Strict withholds it from other sites'
    // requests, and Path=/ covers every route.
    std::string cookie = std::string(kCookie) + "=" + key_ + "; HttpOnly; SameSite=Strict; Path=/";
    // 303 makes the browser GET the address without the key, and no-store keeps that redirect out
    // of caches.
    return pelam_http::reply("303 See Other", "text/plain", "",
                             {{"Location", location}, {"Set-Cookie", cookie}, {"Cache-Control", "no-store"}});
}

std::string Pelam_SessionKey::refusedReply() {
    return pelam_http::reply("403 Forbidden", "text/html; charset=windows-1250", kRefusedPage);
}

std::string Pelam_SessionKey::addTo(std::string_view address) const {
    std::string text(address);
    // "/htm" becomes "/htm?_session=KEY", and "/htm?a=1" becomes "/htm?a=1&_session=KEY";
    // takeParameter reverses this.
    text += address.find('?') == std::string_view::npos ? '?' : '&';
    text += kParameter;
    text += "=" + key_;
    return text;
}
