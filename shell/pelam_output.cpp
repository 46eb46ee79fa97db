// The page sink (see pelam_output.h).
#include "pelam_output.h"

#include <string>

namespace {
const char* wordsOf(int code) {
    switch (code) {
        case 0: return "not initialized";
        case 1: return "too deep recurse";
        case 2: return "not initialized";
        case 3: return "wrong source file";
        case 4: return "unknown command";
        case 5: return "XML error";
        default: return "unknown";
    }
}
}  // namespace

Pelam_Output::Pelam_Output(R_A_ByteChannel& channel, Pelam_Log& log)
    : channel_(channel), log_(log), tempFiles_(kTempFileCount) {}

void Pelam_Output::error(int code, const char* text) {
    log_.print(2, "Advisor error (%s): %s.", wordsOf(code), text ? text : "n/a");
}

void Pelam_Output::begin() {
    page_.assign(kHeaderRoom, ' ');
    begun_ = true;
}

void Pelam_Output::end() {
    if (!begun_) return;
    begun_ = false;
    // The header goes right before the page, into the room kept for it, so
    // that header and page leave in one send.
    std::string header(kHeaderStart);
    header += std::to_string(page_.size() - kHeaderRoom);
    header += "\r\n\r\n";
    size_t start = kHeaderRoom - header.size();
    page_.replace(start, header.size(), header);
    if (!channel_.sendAll(page_.data() + start, page_.size() - start))
        log_.print(2, "Network::Flush error (%d)", channel_.lastError());
    // A very large page does not keep its memory for the rest of the run.
    if (page_.capacity() > (4u << 20))
        std::string().swap(page_);
    else
        page_.clear();
}

void Pelam_Output::addTempFile(std::string_view name) { tempFiles_.add(name); }
