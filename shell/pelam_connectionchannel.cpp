// Forwarding channel from the page sink to the connection being served.
#include "pelam_connectionchannel.h"

#include <cerrno>

#include "r_socketerror.h"

bool Pelam_ConnectionChannel::sendAll(const char* data, size_t n) {
    if (connection_) {
        sent_ = true;
        return connection_->sendAll(data, n);
    }
    error_ = R_SocketError::winSockCode(ENOTCONN);
    return false;
}

int Pelam_ConnectionChannel::lastError() const { return connection_ ? connection_->lastError() : error_; }
