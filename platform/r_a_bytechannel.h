// R_A_ByteChannel: where a page's bytes go. The program sends them over the
// connection being served; tests record them.
#pragma once

#include <cstddef>

class R_A_ByteChannel {
public:
    virtual ~R_A_ByteChannel() = default;
    // Sends all n bytes; false when the channel failed.
    virtual bool sendAll(const char* data, size_t n) = 0;
    // The error number of the last failed send; a socket reports it as its
    // WinSock number (ECONNRESET as 10054), the number the log texts carry.
    virtual int lastError() const = 0;
};
