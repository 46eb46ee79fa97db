// The page sink (see pelam_output.h).
#include "pelam_output.h"

#include <cstring>
#include <string>

#include "pelam_httpreply.h"
#include "r_assert.h"

namespace {
const char* wordsOf(int code) {
    switch (code) {
        case R_A_Output::kNotInitialized: return "not initialized";
        case R_A_Output::kTooDeepRecurse: return "too deep recurse";
        case R_A_Output::kTemplateNotReady: return "not initialized";
        case R_A_Output::kWrongSourceFile: return "wrong source file";
        case R_A_Output::kUnknownCommand: return "unknown command";
        case R_A_Output::kXmlError: return "XML error";
        case R_A_Output::kPictureNotSaved: return "picture not saved";
        default: return "unknown";
    }
}
}  // namespace

Pelam_Output::Pelam_Output(R_A_ByteChannel& channel, Pelam_Log& log)
    : channel_(channel), log_(log), tempFiles_(kTempFileCount) {}

void Pelam_Output::error(int code, const char* text) {
    log_.print(Pelam_Log::kError, "Advisor error (%s): %s.", wordsOf(code), text ? text : "n/a");
}

void Pelam_Output::begin() {
    // The buffer is allocated on the first begin, and again after end has freed a large one.
    // Setting fill_ to kHeaderRoom drops any page bytes left from before.
    if (capacity_ == 0) grow();
    fill_ = kHeaderRoom;
    begun_ = true;
}

void Pelam_Output::putText(std::string_view text) {
    if (!begun_) return;
    // The test subtracts instead of adding, so fill_ + size cannot overflow. fill_ never exceeds
    // capacity_, so the difference is never negative.
    if (capacity_ - fill_ < text.size()) grow(text.size());
    std::memcpy(page_.get() + fill_, text.data(), text.size());
    fill_ += text.size();
}

void Pelam_Output::grow(size_t more) {
    // Example: capacity 65536, fill 65000 and 200000 more bytes give 131072, then 262144 (room
    // 197144, still short), then 524288.
    size_t capacity = capacity_ == 0 ? kInitialSize : capacity_ * 2;
    while (capacity - fill_ < more) capacity *= 2;
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (fill_ > 0) std::memcpy(bigger.get(), page_.get(), fill_);
    page_ = std::move(bigger);
    capacity_ = capacity;
}

void Pelam_Output::end() {
    if (!begun_) return;
    begun_ = false;
    // The header goes right before the page, into the room kept for it, so
    // that header and page leave in one send.
    std::string header = pelam_http::head(
        "200 OK", {{"Content-type", "text/html"}, {"Content-Length", std::to_string(fill_ - kHeaderRoom)}});
    R_REQUIRE(header.size() <= kHeaderRoom, "header.size() <= kHeaderRoom");
    // The header is right-aligned in the room, so it ends exactly where the page starts. A 70-byte
    // header gives start 26 and one send of fill_ - 26 bytes. Content-Length counts only the bytes
    // after the room.
    size_t start = kHeaderRoom - header.size();
    std::memcpy(page_.get() + start, header.data(), header.size());
    // A failed send is only logged; the page is not sent again.
    if (!channel_.sendAll(page_.get() + start, fill_ - start))
        log_.print(Pelam_Log::kError, "Network::Flush error (%d)", channel_.lastError());
    // begun_ is already false, so putChar and putText are ignored until the next begin.
    fill_ = 0;
    // A very large page does not keep its memory for the rest of the run.
    if (capacity_ > (4u << 20)) {
        page_.reset();
        capacity_ = 0;
    }
}

void Pelam_Output::addTempFile(std::string_view name) {
    std::lock_guard<std::mutex> lock(tempFilesLock_);
    tempFiles_.add(name);
}

bool Pelam_Output::keepsTempFile(std::string_view name) const {
    std::lock_guard<std::mutex> lock(tempFilesLock_);
    return tempFiles_.keeps(name);
}

long long Pelam_Output::keptSize(std::string_view name) const {
    std::lock_guard<std::mutex> lock(tempFilesLock_);
    return tempFiles_.keptSize(name);
}

bool Pelam_Output::keepsTempFileBytes(std::string_view name, std::string_view bytes) const {
    R_Sha256::Digest digest = R_Sha256::of(bytes);  // outside the lock: pages need not wait for it
    std::lock_guard<std::mutex> lock(tempFilesLock_);
    return tempFiles_.recorded(name, static_cast<long long>(bytes.size()), digest);
}
