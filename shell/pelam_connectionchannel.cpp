// Gathering channel between the page sink and the connection being served.
#include "pelam_connectionchannel.h"

#include <cerrno>

#include "r_socketerror.h"

bool Pelam_ConnectionChannel::sendAll(const char* data, size_t n) {
    if (!open_) {
        error_ = R_SocketError::winSockCode(ENOTCONN);
        return false;
    }
    reply_.append(data, n);
    return true;
}
