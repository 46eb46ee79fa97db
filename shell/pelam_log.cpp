// The program log (see pelam_log.h).
#include "pelam_log.h"

#include <cstdarg>

#include "r_fileoutputstream.h"
#include "r_pathutil.h"
#include "r_utf8.h"

namespace {
// Only levels 1 to 3 carry a tag. Information (4), debug notes (5) and any other level get an
// empty prefix, so their lines start with the message itself.
const char* prefixOf(int level) {
    switch (level) {
        case Pelam_Log::kCritical: return "<critical>";
        case Pelam_Log::kError: return "<error>";
        case Pelam_Log::kWarning: return "<warning>";
        default: return "";
    }
}
}  // namespace

Pelam_Log::Pelam_Log(size_t capacity) : capacity_(capacity) { text_.reserve(capacity); }

Pelam_Log::~Pelam_Log() {
    // The destructor reads file_ and text_ without taking lock_, so every writer must have
    // finished by now. With no file set, nothing is written.
    if (file_.empty()) return;
    R_FileOutputStream out(file_, R_FileOutputStream::Mode::Atomic);
    out.writeBlock(text_);
    // The last place left to say that the log is lost is the error stream.
    if (!(out.isOk() && out.commit()) && errorStream_) {
        std::string line = "Can not write the log file " + cp1250ToUtf8(file_) + ".\n";
        std::fwrite(line.data(), 1, line.size(), errorStream_);
        std::fflush(errorStream_);
    }
}

void Pelam_Log::note(std::string_view message) {
    // The message is an argument to "%.*s", not the format, so a '%' in it prints as is and it
    // need not end in a zero byte. print still cuts it to kMaxMessage.
    print(kDebugLevel, "%.*s", static_cast<int>(message.size()), message.data());
}

void Pelam_Log::setLevel(int level) {
    std::lock_guard<std::mutex> guard(lock_);
    level_ = level;
}

int Pelam_Log::getLevel() const {
    std::lock_guard<std::mutex> guard(lock_);
    return level_;
}

void Pelam_Log::print(int level, const char* format, ...) {
    char message[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text to 255 characters plus the zero byte and returns the uncut length.
    // That length is ignored, except that a negative result leaves an empty message.
    int n = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (n < 0) message[0] = 0;
    std::string line = prefixOf(level);
    line += message;
    line += "\r\n";

    std::lock_guard<std::mutex> guard(lock_);
    // The echo comes before the threshold and capacity tests, so a critical line reaches the error
    // stream even when the text keeps none. Its trailing "\r\n" becomes "\n" and it is converted
    // to UTF-8.
    if (level == kCritical && errorStream_) {
        std::string echo = cp1250ToUtf8(std::string_view(line).substr(0, line.size() - 2)) + "\n";
        std::fwrite(echo.data(), 1, echo.size(), errorStream_);
        std::fflush(errorStream_);
    }
    // The default threshold 0 drops every level of 1 or more until setLevel is called. With
    // setLevel(3), levels 1 to 3 are kept and 4 and 5 are dropped.
    if (level > level_) return;
    // A line that does not fit whole is dropped, not cut; a shorter later line may still fit.
    if (text_.size() + line.size() > capacity_) return;
    text_ += line;
}

void Pelam_Log::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    text_.clear();
}

std::string Pelam_Log::getText() const {
    std::lock_guard<std::mutex> guard(lock_);
    return text_;
}

void Pelam_Log::showErrors(R_A_UiHost& host, bool overMainWindow, std::string_view title) const {
    std::string text = getText();
    if (text.empty()) return;
    title = title.substr(0, kMaxMessage);
    if (overMainWindow) {
        host.showLogBox(title, text);
    } else {
        host.messageBox(text, title, R_A_UiHost::Buttons::Ok, R_A_UiHost::Icon::None, R_A_UiHost::Answer::Ok);
    }
}

void Pelam_Log::setFile(std::string path) {
    std::lock_guard<std::mutex> guard(lock_);
    file_ = std::move(path);
}

std::string Pelam_Log::fileBeside(std::string_view settingsFile) {
    std::string dir, name;
    splitPath(settingsFile, dir, name);
    // When splitPath gives no name and dir does not end in a separator, dir is dropped and only
    // the log file name remains. Otherwise kFileName is appended to dir with no separator added.
    if (name.empty() && !dir.empty() && !isPathSeparator(dir.back())) dir.clear();  // a bare file name
    return dir + kFileName;
}

void Pelam_Log::setErrorStream(std::FILE* stream) {
    std::lock_guard<std::mutex> guard(lock_);
    errorStream_ = stream;
}
