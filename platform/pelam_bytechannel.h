// The byte channel that a page reply is written to: the client connection in
// the program, a recording buffer in tests.
#pragma once

#include <cstddef>

class Pelam_ByteChannel {
public:
    virtual ~Pelam_ByteChannel() = default;
    // Sends all bytes; false when any of them could not be sent.
    virtual bool sendAll(const char* data, size_t length) = 0;
    // The WinSock number of the last failure (0 when none), for the log.
    virtual int lastError() const = 0;
};
