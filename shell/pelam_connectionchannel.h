// The byte channel that the program's one page sink writes to: it forwards to
// the connection being served. The server attaches a connection while it
// holds the request lock and detaches it before it lets go, so the sink never
// sees a connection of another thread.
#pragma once

#include "r_a_bytechannel.h"

class Pelam_ConnectionChannel : public R_A_ByteChannel {
public:
    // The connection that sendAll writes to; nullptr detaches.
    void attach(R_A_ByteChannel* connection) {
        connection_ = connection;
        sent_ = false;
    }
    // True when something was sent (or tried) since the last attach.
    bool hasSent() const { return sent_; }

    // False (ENOTCONN) when no connection is attached.
    bool sendAll(const char* data, size_t n) override;
    int lastError() const override;

private:
    R_A_ByteChannel* connection_ = nullptr;
    int error_ = 0;
    bool sent_ = false;
};
