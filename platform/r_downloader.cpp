// R_Downloader (see r_downloader.h): one libcurl easy handle per download,
// writing through an atomic file stream so that a broken transfer leaves no
// cache file.
#include "r_downloader.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "r_fileoutputstream.h"
#include "r_guard.h"
#include "r_pathutil.h"

namespace {

// A transfer may take 20 seconds to connect; with the low-speed options below, one that moves less
// than 1 byte per second for 60 seconds is ended by libcurl.
constexpr long kConnectTimeoutSeconds = 20;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 5;

// curl_global_init must run before any easy handle exists; call_once runs it exactly once even
// when several threads start downloads together.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Shared by both callbacks through their user pointer; it lives on the stack of download() for the
// whole of curl_easy_perform.
struct Transfer {
    R_FileOutputStream* out;
    const R_Downloader::Progress* progress;
    std::string exception;  // what a callback threw; the transfer was ended
};

// libcurl calls these from C: an exception must not leave them. One ends the
// transfer (0 bytes taken, or "abort") and is reported with the result.
template <class Work>
auto caught(Transfer* transfer, Work&& work, decltype(work()) failed) noexcept -> decltype(work()) {
    // Starts at failed, so when work throws, the handler records the message and the callback
    // still hands libcurl a value that ends the transfer.
    decltype(work()) result = failed;
    r_guard::run([&] { result = work(); }, [transfer](const char* what) { transfer->exception = what; });
    return result;
}

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    return caught(
        transfer,
        [&]() -> size_t {
            // Returning fewer than bytes makes libcurl stop with CURLE_WRITE_ERROR; download()
            // then tells a disk failure apart by out->isOk().
            size_t bytes = size * count;
            transfer->out->writeBlock(reinterpret_cast<const unsigned char*>(data), bytes);
            return transfer->out->isOk() ? bytes : 0;
        },
        size_t{0});
}

int onProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    // Without a progress function, 0 lets the transfer go on.
    if (!*transfer->progress) return 0;
    return caught(
        transfer,
        [&]() -> int {
            // Nonzero ends the transfer with CURLE_ABORTED_BY_CALLBACK, which codeOf maps to
            // kAborted.
            return (*transfer->progress)(static_cast<long long>(received), static_cast<long long>(total)) ? 0 : 1;
        },
        1);
}

// status matters only for HTTP errors: 404 gives kNotFound, while 500 or 403 give
// kDownloadFailure.
uint32_t codeOf(CURLcode code, long status) {
    switch (code) {
        case CURLE_OK: return R_Downloader::kOk;
        case CURLE_HTTP_RETURNED_ERROR:
            return status == 404 ? R_Downloader::kNotFound : R_Downloader::kDownloadFailure;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return R_Downloader::kNoConnection;
        case CURLE_ABORTED_BY_CALLBACK: return R_Downloader::kAborted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE: return R_Downloader::kSecurityProblem;
        default: return R_Downloader::kDownloadFailure;
    }
}

// FNV-1a of the url: cache names of different urls differ.
std::string hashOf(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char* digits = "0123456789abcdef";
    // 16 hex digits written from the right, lowest nibble last, so the name always has a fixed
    // width.
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = digits[h & 15];
    return out;
}

}  // namespace

// cacheDir_ must end in a separator: cacheFileOf appends names to it directly, and download()
// strips its last character.
R_Downloader::R_Downloader(std::string cacheDir) : cacheDir_(std::move(cacheDir)) { addBackslash(cacheDir_); }

std::string R_Downloader::defaultCacheDir() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string dir;
    // A relative or empty XDG_CACHE_HOME is ignored; with HOME=/home/u this gives
    // /home/u/.cache/pelam2002/.
    if (cache && *cache == '/') {
        dir = cache;
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home && *home ? home : "/tmp") + "/.cache";
    }
    addBackslash(dir);
    return dir + "pelam2002/";
}

std::string R_Downloader::cacheFileOf(const std::string& url) const {
    // The last segment of the path, kept to plain characters, makes the name
    // readable; the hash makes it unique.
    size_t end = url.find_first_of("?#");
    // With no '?' or '#', end is npos and the whole url is kept; with no '/', find_last_of gives
    // npos, and npos+1 is 0.
    std::string path = url.substr(0, end);
    std::string last = path.substr(path.find_last_of('/') + 1);
    std::string name;
    for (unsigned char c : last)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_')
            name.push_back(static_cast<char>(c));
    // A url ending in '/' gives "download"; the prefix also keeps a name such as ".ini" from
    // becoming a hidden file.
    if (name.empty() || name[0] == '.') name = "download" + name;
    return cacheDir_ + hashOf(url) + "-" + name.substr(0, 64);
}

R_Downloader::Result R_Downloader::download(const std::string& url, const Progress& progress) const {
    Result result;
    initialiseCurlOnce();
    // The folders above the cache are made as usual; the cache itself is private.
    std::string dir = cacheDir_.substr(0, cacheDir_.size() - 1);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
    ::mkdir(dir.c_str(), 0700);
    std::string target = cacheFileOf(url);
    R_FileOutputStream out(target, R_FileOutputStream::Mode::Atomic);
    if (!out.isOk()) {
        result.detail = "can not create " + target;
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.detail = "can not start a transfer";
        return result;
    }
    char error[CURL_ERROR_SIZE] = {0};
    // error and transfer must outlive curl_easy_perform, which writes to both.
    Transfer transfer{&out, &progress, {}};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Keeps libcurl from using signals for timeouts, which is required when several threads
    // transfer at once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // HTTP statuses of 400 and above end the transfer instead of caching the server's error page.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "pelam2002");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Without this, libcurl never calls onProgress.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // The status must be read before cleanup frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    // Checked first: the exception itself caused the write error or abort code that curl returned.
    if (!transfer.exception.empty()) {
        result.detail = "unexpected exception: " + transfer.exception;
        return result;
    }
    if (code == CURLE_WRITE_ERROR && !out.isOk()) {
        result.detail = "can not write " + target;
        return result;
    }
    result.code = codeOf(code, status);
    if (result.code != kOk) {
        // The error buffer, when filled, is more specific than the generic text for the code.
        result.detail = error[0] ? error : curl_easy_strerror(code);
        return result;
    }
    // Only commit makes the file appear; any earlier return drops the partial file.
    if (!out.commit()) {
        result.code = kDownloadFailure;
        result.detail = "can not write " + target;
        return result;
    }
    result.file = target;
    return result;
}
