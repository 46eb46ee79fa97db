// The byte channel that the program's one page sink writes to. It gathers
// the reply of the page being made under the request lock; the server takes
// it and sends it once it has let go of the lock, so a client that reads
// slowly holds up no other page.
// States: closed (sendAll fails) -> open (sendAll gathers) -> closed (take).
#pragma once

#include <string>

#include "r_a_bytechannel.h"

class Pelam_ConnectionChannel : public R_A_ByteChannel {
public:
    // Starts gathering a reply; one not taken is dropped.
    void open() {
        open_ = true;
        reply_.clear();
    }
    // The reply gathered since open(); the channel is closed again.
    std::string take() {
        open_ = false;
        return std::move(reply_);
    }
    // True when something was written since open().
    bool hasSent() const { return !reply_.empty(); }

    // Adds the bytes to the reply; false (ENOTCONN) while closed.
    bool sendAll(const char* data, size_t n) override;
    int lastError() const override { return error_; }

private:
    std::string reply_;
    bool open_ = false;
    int error_ = 0;
};
