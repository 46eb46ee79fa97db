// The page sink (see pelam_output.h).
#include "pelam_output.h"

#include <cstring>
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
        case 6: return "picture not saved";
        default: return "unknown";
    }
}
}  // namespace

Pelam_Output::Pelam_Output(R_A_ByteChannel& channel, Pelam_Log& log)
    : channel_(channel), log_(log), buffer_(new char[kBufferSize]()), tempFiles_(kTempFileCount) {}

void Pelam_Output::error(int code, const char* text) {
    log_.print(2, "Advisor error (%s): %s.", wordsOf(code), text ? text : "n/a");
}

void Pelam_Output::begin() {
    if (!channel_.sendAll(kHeader, std::strlen(kHeader)))
        log_.print(2, "Network::Header error (%d)", channel_.lastError());
    fill_ = 0;
}

void Pelam_Output::putChar(char c) {
    buffer_[fill_++] = c;
    if (fill_ == kBufferSize) end();
}

void Pelam_Output::end() {
    if (fill_ > 0 && !channel_.sendAll(buffer_.get(), fill_))
        log_.print(2, "Network::Flush error (%d)", channel_.lastError());
    fill_ = 0;
}

void Pelam_Output::addTempFile(std::string_view name) { tempFiles_.add(name); }
