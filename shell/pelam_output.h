// Pelam_Output: the page sink. The advisor's page goes to the byte channel of
// the connection being served: the HTTP header at begin, then the page
// through a 37000-byte buffer that is sent whenever it is full and at end.
// Send failures and the advisor's errors are logged. It also keeps the ring
// of the last 100 temporary files that pages produced.
// Invariant: 0 <= fill < 37000 between calls; the fill is 0 between pages.
#pragma once

#include <memory>
#include <string_view>

#include "r_a_bytechannel.h"
#include "r_a_circularfilelist.h"
#include "r_a_output.h"
#include "pelam_log.h"

class Pelam_Output : public R_A_Output {
public:
    static constexpr size_t kBufferSize = 37000;
    static constexpr int kTempFileCount = 100;
    static constexpr const char* kHeader = "HTTP/1.1 200 OK\r\nContent-type: text/html\r\n\r\n";

    // Neither the channel nor the log is owned; both outlive the sink.
    Pelam_Output(R_A_ByteChannel& channel, Pelam_Log& log);
    // Deletes every temporary file still listed; sends nothing.
    ~Pelam_Output() override = default;

    // Logs "Advisor error (<words of the code>): <text or n/a>." at level 2.
    void error(int code, const char* text) override;
    // Sends the header at once; bytes put before are dropped.
    void begin() override;
    void putChar(char c) override;
    // Sends what the buffer holds.
    void end() override;
    void addTempFile(std::string_view name) override;

private:
    R_A_ByteChannel& channel_;
    Pelam_Log& log_;
    std::unique_ptr<char[]> buffer_;
    size_t fill_ = 0;
    R_A_CircularFileList tempFiles_;
};
