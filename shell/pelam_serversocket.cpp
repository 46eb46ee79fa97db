// Listening socket of the local HTTP server: status codes of the set-up steps
// and their error texts.
#include "pelam_serversocket.h"

#include "r_socketerror.h"
#include "r_systemrandom.h"

Pelam_ServerSocket::Pelam_ServerSocket(int port, uint32_t address) {
    // When open() succeeds the status stays kOk and the error stays 0, which is what isOk() and
    // isPortInUse() read.
    if (listener_.open(port, kBacklog, address)) return;
    switch (listener_.failedStep()) {
        case R_TcpListener::Step::Socket: status_ = kNoSocket; break;
        case R_TcpListener::Step::Bind: status_ = kNoBind; break;
        case R_TcpListener::Step::Listen: status_ = kNoListen; break;
        // A failure at any step other than socket, bind or listen counts as the accept loop's
        // wake-up failing.
        default: status_ = kNoNotices; break;
    }
    error_ = R_SocketError::winSockCode(listener_.error());
}

std::unique_ptr<R_TcpConnection> Pelam_ServerSocket::acceptLocal(bool* acceptFailed) {
    std::unique_ptr<R_TcpConnection> client;
    // The flag is set from what the listener gave, before the peer check, so a refused foreign
    // peer reports false and the caller can tell it from a failed accept.
    if (isOk()) client = listener_.accept();
    if (acceptFailed) *acceptFailed = !client;
    // Besides localhost, the listener's own address is let in, which covers a random 127.x.y.z
    // from randomLoopbackAddress().
    if (!client || client->isFromLocalHost() || client->peerAddress() == listener_.address()) return client;
    return nullptr;  // destruction shuts the foreign connection down and closes it
}

uint32_t Pelam_ServerSocket::randomLoopbackAddress() {
    unsigned char bytes[3];
    if (!getSystemRandom(bytes, sizeof bytes)) return R_TcpListener::kLoopback;
    uint32_t second = 1 + bytes[0] % 255;  // 1..255
    uint32_t last = 1 + bytes[2] % 254;    // 1..254
    return (127u << 24) | (second << 16) | (uint32_t{bytes[1]} << 8) | last;
}

std::string Pelam_ServerSocket::addressText(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

const std::string& Pelam_ServerSocket::errorText() {
    if (!errorBuilt_) {
        errorText_ = errorTextFor(status_, error_);
        errorBuilt_ = true;
    }
    return errorText_;
}

// For example, status kNoBind with error 10048 falls to the default text and gives "Can not bind
// socket (WinSock error #10048).".
std::string Pelam_ServerSocket::errorTextFor(int status, int winSockError) {
    std::string text;
    switch (status) {
        case kOk: text = "No error"; break;
        case kNoSockets: text = "Can not initialize WinSock"; break;
        case kNoSocket: text = "Can not create socket"; break;
        case kNoBind: text = "Can not bind socket"; break;
        case kNoListen: text = "Can not start listening"; break;
        case kNoNotices: text = "Can not connect to window"; break;
        default: text = "Unknown error"; break;
    }
    text += " (";
    switch (winSockError) {
        case 10036: text += "Blocking operation in progress"; break;
        case 10050: text += "Network shutdown"; break;
        case 10093: text += "WinSock not initialized"; break;
        default: text += "WinSock error #" + std::to_string(winSockError); break;
    }
    text += ").";
    return text;
}
