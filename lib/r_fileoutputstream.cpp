// Byte sink into a file, direct or atomic (see r_fileoutputstream.h).
#include "r_fileoutputstream.h"

#include <algorithm>
#include <cstring>

#include "r_assert.h"
#include "r_pathutil.h"

namespace {
// A temporary file is named after its target plus this and six characters.
const std::string kTempSuffix = ".tmp-";
}  // namespace

R_FileOutputStream::R_FileOutputStream(const std::string& filename, Mode mode)
    : fs_(R_A_FileSystem::current()), target_(filename), mode_(mode) {
    R_REQUIRE(!filename.empty(), "filename && strlen((char*)filename) > 0");
    buffer_.reset(new unsigned char[kBufferSize]);
    setWindow(buffer_.get(), buffer_.get());
    if (mode_ == Mode::Direct) {
        file_ = fs_.create(filename);
    } else {
        if (mode_ == Mode::Atomic) target_ = fs_.linkedFile(filename);
        std::string temp;
        file_ = fs_.createTemporary(target_ + kTempSuffix, temp);
        if (file_) temp_ = temp;
    }
    openWindow();
}

int R_FileOutputStream::removeStaleTemporaries(const std::string& filename) {
    R_A_FileSystem& fs = R_A_FileSystem::current();
    std::string target = fs.linkedFile(filename);
    std::string folder = folderOfEntry(target);
    size_t slash = target.rfind('/');
    std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + kTempSuffix;
    int removed = 0;
    for (const std::string& name : fs.ownFilesIn(folder, prefix)) {
        if (name.size() != prefix.size() + 6) continue;
        if (fs.remove(folder + "/" + name)) ++removed;
    }
    return removed;
}

R_FileOutputStream::~R_FileOutputStream() {
    if (committed_) return;
    if (mode_ != Mode::Direct) {
        discard();
    } else if (file_) {
        // A direct write that is not committed still gets what was written.
        flush();
        closeFile();
    }
}

void R_FileOutputStream::openWindow() {
    unsigned char* next = windowNext();
    bool open = file_ && !writeError_;
    setWindow(next, open ? buffer_.get() + kBufferSize : next);
}

void R_FileOutputStream::putBytes(const unsigned char* bytes, size_t n) {
    if (!file_ || writeError_) return;
    while (n > 0) {
        if (fill() == kBufferSize && !flush()) return;
        size_t part = std::min(n, kBufferSize - fill());
        unsigned char* to = windowNext();
        std::memcpy(to, bytes, part);
        setWindow(to + part, to + part);
        bytes += part;
        n -= part;
    }
    openWindow();
}

bool R_FileOutputStream::flush() {
    // Start the disk write of what is in the file so far every few buffers,
    // so that the fsync of commit waits only for the tail of a large file (a
    // scratch file is never synced, so it is left to the system).
    constexpr long long kStartWriteBack = 16 * static_cast<long long>(kBufferSize);
    if (mode_ != Mode::Scratch && inFile_ - writeBackStart_ >= kStartWriteBack) {
        file_->startWriteBack(writeBackStart_, inFile_ - writeBackStart_);
        writeBackStart_ = inFile_;
    }
    size_t fill = this->fill();
    if (fill > 0 && !file_->write(buffer_.get(), fill)) {
        writeError_ = true;
        openWindow();
        return false;
    }
    inFile_ += static_cast<long long>(fill);
    setWindow(buffer_.get(), buffer_.get());
    openWindow();
    return true;
}

bool R_FileOutputStream::isOk() const { return !failed() && file_ && !writeError_; }

void R_FileOutputStream::closeFile() {
    if (file_ && !file_->close()) writeError_ = true;
    file_.reset();
    openWindow();
}

void R_FileOutputStream::discard() {
    if (file_) file_->close();
    file_.reset();
    openWindow();
    if (!temp_.empty()) fs_.remove(temp_);
    temp_.clear();
}

bool R_FileOutputStream::commit() {
    if (committed_ || !file_) return false;
    bool ok = isOk() && flush() && (mode_ == Mode::Scratch || file_->sync());
    if (mode_ == Mode::Direct) {
        closeFile();
        committed_ = true;
        return ok && !writeError_;
    }
    if (!ok) {
        discard();
        return false;
    }
    closeFile();
    if (writeError_) {
        discard();
        return false;
    }
    // Keep the permissions of the file being replaced (a file that could not
    // keep them does not replace it); the check comes after, so that it may
    // set a mode of its own. A scratch file keeps its own (this user's only).
    bool atomic = mode_ == Mode::Atomic;
    if ((atomic && !fs_.copyPermissions(target_, temp_)) || (check_ && !check_(temp_))) {
        discard();
        return false;
    }
    if (!fs_.rename(temp_, target_)) {
        discard();
        return false;
    }
    temp_.clear();
    committed_ = true;
    // The new file is in place; a rename that may not survive a power loss
    // is still reported as a failure.
    return !atomic || fs_.syncFolder(folderOfEntry(target_));
}
