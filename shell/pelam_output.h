// Pelam_Output: the page sink. The advisor's page goes to the byte channel of
// the connection being served: the page is gathered whole and sent at end
// with its header, which gives its length (Content-Length), so the
// connection can stay open for the next request. Send failures and the
// advisor's errors are logged. It also keeps the ring of the last 100
// temporary files that pages produced, each as it was registered; the static
// route asks it, from other threads, whether a file is one of them.
// Invariant: the page buffer starts with kHeaderRoom bytes kept for the
// header; it holds no page between end and the next begin. The ring is
// touched only under its own lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "r_a_bytechannel.h"
#include "r_a_circularfilelist.h"
#include "r_a_output.h"
#include "pelam_log.h"

class Pelam_Output : public R_A_Output {
public:
    static constexpr int kTempFileCount = 100;
    // The room kept in front of the page for its header, which holds the
    // page's length.
    static constexpr size_t kHeaderRoom = 96;

    // Neither the channel nor the log is owned; both outlive the sink.
    Pelam_Output(R_A_ByteChannel& channel, Pelam_Log& log);
    // Deletes every temporary file still listed; sends nothing.
    ~Pelam_Output() override = default;

    // Logs "Advisor error (<words of the code>): <text or n/a>." at level 2.
    void error(int code, const char* text) override;
    // Starts a page; bytes put before are dropped.
    void begin() override;
    void putChar(char c) override {
        if (!begun_) return;
        if (fill_ == capacity_) grow();
        page_[fill_++] = c;
    }
    void putText(std::string_view text) override;
    // Sends the header and the page in one piece; without begin, nothing.
    void end() override;
    void addTempFile(std::string_view name) override;
    // Listed in the ring and still the file registered (R_A_CircularFileList::keeps).
    bool keepsTempFile(std::string_view name) const override;
    // The registered size of a listed file, -1 when none; and whether bytes
    // read from it are the registered ones. Both may be asked from any thread.
    long long keptSize(std::string_view name) const;
    bool keepsTempFileBytes(std::string_view name, std::string_view bytes) const;

private:
    R_A_ByteChannel& channel_;
    Pelam_Log& log_;
    // Doubles the page buffer (at least kInitialSize bytes) until it has
    // room for more bytes after the page.
    void grow(size_t more = 1);

    static constexpr size_t kInitialSize = 65536;
    std::unique_ptr<char[]> page_;  // kHeaderRoom bytes, then the page
    size_t fill_ = 0;
    size_t capacity_ = 0;
    bool begun_ = false;
    mutable std::mutex tempFilesLock_;
    R_A_CircularFileList tempFiles_;
};
