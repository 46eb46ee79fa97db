// R_Downloader: HTTP GET of a file into the download cache, through libcurl,
// with results in the error codes of the original's download call, so that
// callers map them onto their messages: 0 success, kNoConnection (the host
// could not be reached), kNotFound (HTTP 404), anything else a failure.
// Only http and https are fetched (redirects too, at most 5); https checks the
// server's certificate; loopback never goes through a proxy. A transfer that
// stalls for a minute fails. Safe to use from several threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class R_Downloader {
public:
    static constexpr uint32_t kOk = 0;
    static constexpr uint32_t kNoConnection = 0x800C0005;
    static constexpr uint32_t kNotFound = 0x800C0006;
    static constexpr uint32_t kDownloadFailure = 0x800C0008;
    static constexpr uint32_t kSecurityProblem = 0x800C000E;
    static constexpr uint32_t kAborted = 0x80004004;

    struct Result {
        uint32_t code = kDownloadFailure;
        std::string file;    // the cached file, only when code is kOk
        std::string detail;  // libcurl's or the server's reason, for logs
    };
    // Called while the transfer runs with the bytes received and the total
    // (0 while unknown); returning false aborts the download (kAborted).
    using Progress = std::function<bool(long long received, long long total)>;

    // cacheDir: the folder the files go to (created when missing, mode 0700).
    explicit R_Downloader(std::string cacheDir);

    // Downloads url into a file of the cache named after the url; the file
    // appears only when the whole body arrived (an earlier download of the
    // same url is replaced).
    Result download(const std::string& url, const Progress& progress = {}) const;

    // The cache file of a url (exists only after a successful download).
    std::string cacheFileOf(const std::string& url) const;
    const std::string& cacheDir() const { return cacheDir_; }

    // The user's download cache: $XDG_CACHE_HOME/pelam2002/, else
    // ~/.cache/pelam2002/.
    static std::string defaultCacheDir();

private:
    std::string cacheDir_;
};
