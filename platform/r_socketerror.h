// Socket error numbers as the program reports them. The log texts of the
// server and the page sink carry WinSock error numbers ("WinSock error
// #10048" for a port in use); this maps the system's errno values onto them so
// the texts read the same on every platform.
#pragma once

class R_SocketError {
public:
    // The WinSock number of a socket errno value (EADDRINUSE gives 10048);
    // 0 stays 0; an errno without a WinSock counterpart is returned unchanged.
    static int winSockCode(int errnoValue);
};
